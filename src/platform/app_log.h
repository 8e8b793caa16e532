#pragma once

#include "platform/clock.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// The one app log: every line is redacted, then kept in a short tail for diagnostics, echoed to
// the debug console and appended with a timestamp to a rotated file. It never fails its caller.
class AppLog {
public:
    // directory: none means no file is written.
    explicit AppLog(std::optional<QString> directory, Clock& clock = SystemClock::instance(),
                    qint64 sizeLimit = 5'242'880);

    static AppLog& instance();
    static std::optional<QString> defaultDirectory(const QProcessEnvironment& env);

    void log(const QString& line) noexcept;
    QString redact(const QString& text) const;
    void addSecret(const QString& secret);
    QStringList tail() const { return tail_; }
    std::optional<QString> path() const;

private:
    void _writeFileLine(const QString& line);

    std::optional<QString> directory_;
    Clock& clock_;
    qint64 sizeLimit_;
    QStringList tail_;
    QStringList secrets_;               // in the order added, no duplicates
    std::optional<qint64> runningSize_; // none: measure the file again before the next write
};

void appLog(const QString& line);
