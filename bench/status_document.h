#pragma once

#include <QByteArray>

// A status reply as a configured service sends it while the console is connected: about 4 KB.
const QByteArray& statusDocument();
