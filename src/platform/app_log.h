#pragma once

#include "base/clock.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

// The one app log: every line has its controls escaped, is redacted and cut to length, then kept
// in a short tail for diagnostics, echoed to the debug console and appended with a timestamp to a
// rotated file. It never fails its caller.
class AppLog {
public:
    // Longest line, in UTF-8 bytes (what the file holds), the cut marker included, so that a line
    // cut once is left as it is when cut again.
    static constexpr qsizetype maxLineBytes = 16 * 1024;
    static constexpr qint64 defaultSizeLimit = 5'242'880;

    // directory: none means no file is written. home: the user's home directory, shown as "~"
    // where it begins a path; empty or "/" hides nothing.
    explicit AppLog(std::optional<QString> directory, Clock& clock = SystemClock::instance(),
                    qint64 sizeLimit = defaultSizeLimit, const QString& home = {});

    static AppLog& instance();
    static std::optional<QString> defaultDirectory(const QProcessEnvironment& env);
    // The line itself when it fits maxLineBytes, else its start cut on a character boundary and
    // "… [{n} more bytes]", n counting the bytes left out. It does not redact.
    static QString cutLine(const QString& line);

    void log(const QString& line) noexcept;
    QString redact(const QString& text) const;
    // The most recent secrets are hidden, kKeptSecrets of them, a secret added again counting as
    // recent; a lasting one (a key for the whole run) stays besides.
    void addSecret(const QString& secret, bool lasting = false);
    static constexpr qsizetype keptSecrets = 64;
    QStringList tail() const { return tail_; }
    std::optional<QString> path() const;

private:
    QString _redactAndCut(const QString& line) const;
    // Into the tail and onto the debug console.
    void _show(const QString& line);
    void _writeFileLine(const QString& line);
    // Says once, in the tail and on the console, why the file is not written.
    void _noteRefusal(const QString& reason);

    std::optional<QString> directory_;
    Clock& clock_;
    qint64 sizeLimit_;
    std::optional<QRegularExpression> home_;
    QStringList tail_;
    QStringList secrets_; // the lasting ones, then the recent ones in the order added
    qsizetype lastingSecrets_ = 0;
    qsizetype longestSecret_ = 0;
    std::optional<qint64> runningSize_; // bytes; none: measure the file again before the next write
    std::optional<QString> refusal_;    // why the file was last not written
};

void appLog(const QString& line);
