#include "platform/app_log.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kTailSize = 200;
constexpr int kKeptFiles = 5;
constexpr qsizetype kMinSecretLength = 6;

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

const std::array<Rule, 8>& rules() {
    constexpr auto ignoreCase = QRegularExpression::CaseInsensitiveOption;
    static const std::array<Rule, 8> all{{
        {QRegularExpression(uR"re(Bearer\s+\S+)re"_s, ignoreCase), u"Bearer [redacted]"_s},
        {QRegularExpression(
             uR"re((X-Tessil-Token|Authorization|apikey)(\s*[:=]\s*)(?:Bearer \[redacted\]|\S+))re"_s,
             ignoreCase),
         uR"re(\1\2[redacted])re"_s},
        {QRegularExpression(uR"re("(\w*token|secret|password|key)"(\s*:\s*)"[^"]*")re"_s,
                            ignoreCase),
         uR"re("\1"\2"[redacted]")re"_s},
        {QRegularExpression(uR"re('(\w*token|secret|password|key)'(\s*:\s*)'[^']*')re"_s,
                            ignoreCase),
         uR"re('\1'\2'[redacted]')re"_s},
        {QRegularExpression(uR"re(\b(\w*token|secret|password)=[^&\s"]+)re"_s, ignoreCase),
         uR"re(\1=[redacted])re"_s},
        {QRegularExpression(uR"re(\b(vq[a-z]?_)[A-Za-z0-9_\-]{4,})re"_s), uR"re(\1[redacted])re"_s},
        {QRegularExpression(uR"re(\beyJ[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+)re"_s),
         u"[redacted jwt]"_s},
        {QRegularExpression(uR"re(/Users/[^/\s]+/)re"_s), u"~/"_s},
    }};
    return all;
}

// app.log -> app.log.1 -> ... -> app.log.5, the oldest dropped; stops at the first failure.
void rotateFiles(const QString& file) {
    const auto numbered = [&file](int n) { return file + u'.' + QString::number(n); };
    if (QFile::exists(numbered(kKeptFiles)) && !QFile::remove(numbered(kKeptFiles)))
        return;
    for (int n = kKeptFiles - 1; n >= 1; --n) {
        if (QFile::exists(numbered(n)) && !QFile::rename(numbered(n), numbered(n + 1)))
            return;
    }
    if (QFile::exists(file))
        QFile::rename(file, numbered(1));
}
} // namespace

AppLog::AppLog(std::optional<QString> directory, Clock& clock, qint64 sizeLimit)
    : directory_(std::move(directory)), clock_(clock), sizeLimit_(sizeLimit) {}

AppLog& AppLog::instance() {
    static AppLog shared(defaultDirectory(QProcessEnvironment::systemEnvironment()));
    return shared;
}

std::optional<QString> AppLog::defaultDirectory(const QProcessEnvironment& env) {
    if (env.value(u"TESSIL_TEST"_s) == u"true")
        return std::nullopt;
#ifndef Q_OS_MACOS
    const QString stateHome = env.value(u"XDG_STATE_HOME"_s);
    // A relative value is ignored, as the base directory rules say.
    if (!stateHome.isEmpty() && QDir::isAbsolutePath(stateHome))
        return stateHome + u"/Tessil"_s;
#endif
    const QString home = env.value(u"HOME"_s);
    if (home.isEmpty())
        return std::nullopt;
#ifdef Q_OS_MACOS
    return home + u"/Library/Logs/Tessil"_s;
#else
    return home + u"/.local/state/Tessil"_s;
#endif
}

void AppLog::log(const QString& line) noexcept {
    try {
        const QString clean = redact(line);
        tail_.append(clean);
        if (tail_.size() > kTailSize)
            tail_.removeFirst();
        qDebug().noquote() << clean;
        _writeFileLine(clean);
    } catch (...) {
        // Logging must never reach the caller; whatever broke, the file is measured afresh.
        runningSize_.reset();
    }
}

QString AppLog::redact(const QString& text) const {
    QString out = text;
    for (const QString& secret : secrets_)
        out.replace(secret, u"[redacted]"_s);
    for (const Rule& rule : rules())
        out.replace(rule.pattern, rule.replacement);
    return out;
}

void AppLog::addSecret(const QString& secret) {
    if (secret.size() < kMinSecretLength || secrets_.contains(secret))
        return;
    secrets_.append(secret);
}

std::optional<QString> AppLog::path() const {
    if (!directory_)
        return std::nullopt;
    return *directory_ + u"/app.log"_s;
}

void AppLog::_writeFileLine(const QString& line) {
    const std::optional<QString> file = path();
    if (!file)
        return;
    const QString text =
        clock_.now().toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s) + u' ' + line + u'\n';

    if (!runningSize_) {
        if (!QDir().mkpath(*directory_))
            return;
        runningSize_ = QFileInfo(*file).size(); // 0 when the file does not exist
    }
    if (*runningSize_ > 0 && *runningSize_ + text.size() > sizeLimit_) {
        rotateFiles(*file);
        runningSize_ = 0;
    }

    QFile out(*file);
    const QByteArray bytes = text.toUtf8();
    const bool written = out.open(QIODevice::WriteOnly | QIODevice::Append) &&
                         out.write(bytes) == bytes.size() && out.flush();
    if (written)
        *runningSize_ += text.size();
    else
        runningSize_.reset();
}

void appLog(const QString& line) {
    AppLog::instance().log(line);
}
