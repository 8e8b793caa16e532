#pragma once

#include <QString>

// One line on stderr, flushed at once: where the stand-in "e-mails" its codes.
void writeStderrLine(const QString& line);
