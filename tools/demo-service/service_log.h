#pragma once

#include <QString>
#include <QStringList>

// The service's own log: every line goes to stderr, and the newest ones are kept for diagnostics.
// Nothing secret is ever written here: no control token, no connector link.
class ServiceLog {
public:
    void write(const QString& line);
    QStringList tail() const { return tail_; }

private:
    QStringList tail_;
};

// One line on stderr, flushed at once, for the moments before the log exists or after it is gone.
void writeStderrLine(const QString& line);

// `bytes` times "x" on stderr with no newline after them, the start of a line that goes on and on.
void writeLongStderrLine(int bytes);
