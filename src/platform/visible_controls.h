#pragma once

#include <QString>
#include <QStringView>

// text with every control character written out as an escape ("\n", "\r", "\x1b", "\u2028"), so
// that text from outside stays on its one line and sends a terminal nothing but characters.
// Tabs stay; a backslash stays as it is. Text without controls comes back unchanged, so that
// escaping twice changes nothing more.
QString visibleControls(QStringView text);

// The UTF-8 bytes of visibleControls(text), counted without building it.
qint64 visibleControlsUtf8Size(QStringView text);
