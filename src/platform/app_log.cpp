#include "platform/app_log.h"

#include "base/errors.h"
#include "platform/user_files.h"
#include "platform/visible_controls.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kTailSize = 200;
constexpr int kKeptFiles = 5;
constexpr qsizetype kMinSecretLength = 6;
// The longest text a rule needs to see whole to hide it (a JWT, a quoted value).
constexpr qsizetype kRuleReach = 4096;

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

constexpr std::size_t kRules = 14;

// No rule reaches past the end of a line, so that a line of the report is redacted as itself.
std::array<Rule, kRules> makeRules() {
    constexpr auto ignoreCase = QRegularExpression::CaseInsensitiveOption;
    // Whole names whose value is secret, as a JSON member, name=value or name: value.
    const QString names = uR"re((\w*token|password|passwd|secret|apikey|api_key|anon_key|key|)re"
                          uR"re(authorization|otp))re"_s;
    const QString doubleQuoted = uR"re("(?:[^"\\\r\n]++|\\.)*+")re"_s;
    const QString singleQuoted = uR"re('(?:[^'\\\r\n]++|\\.)*+')re"_s;
    // A code as people write it: letters, digits and dashes, four digits at least.
    const QString codeValue = uR"re((?=(?:[A-Za-z-]*+\d){4})[A-Za-z0-9-]++)re"_s;
    // An address: its local part, at (also as %40) and a domain of one label or more, in any
    // script. Runs are read possessively, which keeps these linear.
    const QString localPart = uR"re([\p{L}\p{N}._+-])re"_s;
    const QString at = uR"re((?:@|%40))re"_s;
    const QString domain = uR"re(([\p{L}\p{N}-]++(?:\.[\p{L}\p{N}-]++)*+))re"_s;
    return {{
        {QRegularExpression(uR"re(Bearer\h+\S+)re"_s, ignoreCase), u"Bearer [redacted]"_s},
        // A long number is a secret too, written as a string so that the line still reads as JSON.
        {QRegularExpression(u'"' + names + uR"re("(\h*:\h*)(?:)re"_s + doubleQuoted +
                                uR"re(|\d{4,}+))re"_s,
                            ignoreCase),
         uR"re("\1"\2"[redacted]")re"_s},
        {QRegularExpression(u'\'' + names + uR"re('(\h*:\h*))re"_s + singleQuoted, ignoreCase),
         uR"re('\1'\2'[redacted]')re"_s},
        {QRegularExpression(uR"re("(code)"(\h*:\h*)(?:\d+|)re"_s + doubleQuoted + u')', ignoreCase),
         uR"re("\1"\2"[redacted]")re"_s},
        // Runs after Bearer, so that "Authorization: Bearer [redacted]" loses the scheme too.
        {QRegularExpression(uR"re(\b)re"_s + names +
                                uR"re(\b(\h*[:=]\h*)(?:(?:Bearer|Basic)\h+)?(?:)re"_s +
                                doubleQuoted + u'|' + singleQuoted + uR"re(|[^\s&"']+))re"_s,
                            ignoreCase),
         uR"re(\1\2[redacted])re"_s},
        // A token named in prose: "refresh token r7Xq2…", "the access token is …".
        {QRegularExpression(
             uR"re(\b((?:refresh|access|session|auth)[ _-]?token\h*(?:is\h+|was\h+)?))re"
             uR"re((?=[^\s&"',;\d]*+\d)[^\s&"',;]{6,}+)re"_s,
             ignoreCase),
         uR"re(\1[redacted])re"_s},
        {QRegularExpression(
             uR"re(\b(one[- ]time[- ]code\h*[:=]?\h*)[A-Za-z0-9-]*\d[A-Za-z0-9-]*)re"_s,
             ignoreCase),
         uR"re(\1[redacted])re"_s},
        // A code in prose or as name=value: "code=482913", "your sign-in code is 4829-13".
        {QRegularExpression(uR"re(\b((?:\w*code|otp|pin)\b\h*(?:(?:is|was)\h+|[:=]\h*)?))re"_s +
                                codeValue,
                            ignoreCase),
         uR"re(\1[redacted])re"_s},
        // A connect link's code, whoever wrote the link.
        {QRegularExpression(uR"re(([?&]c=)[^\s&#"']+)re"_s), uR"re(\1[redacted])re"_s},
        {QRegularExpression(uR"re(\b(vq[a-z]?_)[A-Za-z0-9_\-]{4,})re"_s), uR"re(\1[redacted])re"_s},
        {QRegularExpression(uR"re(\beyJ[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+)re"_s),
         u"[redacted jwt]"_s},
        {QRegularExpression(uR"re(/(?:Users|home)/[^/\s]+/)re"_s), u"~/"_s},
        // Last, so that a value already hidden is not taken apart.
        {QRegularExpression(uR"re("(?:[^"\\\r\n]++|\\.)*+")re"_s + at + domain),
         u"\"\u2026\"@\\1"_s},
        {QRegularExpression(u"(?<!"_s + localPart + u")("_s + localPart + u')' + localPart +
                            u"*+"_s + at + domain),
         u"\\1\u2026@\\2"_s},
    }};
}

const std::array<Rule, kRules>& rules() {
    static const std::array<Rule, kRules> all = makeRules();
    return all;
}

// A home directory as a path start, not as part of a longer name or path.
std::optional<QRegularExpression> homePattern(const QString& home) {
    const QString clean = QDir::cleanPath(home);
    if (!clean.startsWith(u'/') || clean == u"/"_s)
        return std::nullopt;
    return QRegularExpression(uR"re((?<![\w.~-]))re"_s + QRegularExpression::escape(clean) +
                                  uR"re((?![\w-]))re"_s,
                              QRegularExpression::UseUnicodePropertiesOption);
}

qint64 utf8Size(QStringView text) {
    qint64 bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            bytes += 4, ++i;
        else
            bytes += 1; // a lone half is written as "?"
    }
    return bytes;
}

// Units of the longest start of text within budget UTF-8 bytes that ends between characters.
qsizetype prefixWithin(QStringView text, qint64 budget) {
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qint64 bytes = utf8Size(text.sliced(end, units));
        if (bytes > budget)
            break;
        budget -= bytes;
        end += units;
    }
    return end;
}

QString cutMarker(qint64 bytes) {
    return u"\u2026 [%1 more bytes]"_s.arg(bytes);
}

// text, already missing `dropped` bytes of its end, as a line of at most maxLineBytes.
QString cutWithin(QStringView text, qint64 dropped) {
    const qint64 total = utf8Size(text) + dropped;
    if (dropped == 0 && total <= AppLog::maxLineBytes)
        return text.toString();
    // The marker for the whole length is at least as long as the one finally written.
    const qsizetype kept = prefixWithin(text, AppLog::maxLineBytes - utf8Size(cutMarker(total)));
    return text.first(kept).toString() + cutMarker(total - utf8Size(text.first(kept)));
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

AppLog::AppLog(std::optional<QString> directory, Clock& clock, qint64 sizeLimit,
               const QString& home)
    : directory_(std::move(directory)), clock_(clock), sizeLimit_(sizeLimit),
      home_(homePattern(home)) {}

AppLog& AppLog::instance() {
    static AppLog shared = [] {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        return AppLog(defaultDirectory(env), SystemClock::instance(), defaultSizeLimit,
                      env.value(u"HOME"_s));
    }();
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
        const QString clean = _redactAndCut(line);
        _show(clean);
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
    if (home_)
        out.replace(*home_, u"~"_s);
    for (const Rule& rule : rules())
        out.replace(rule.pattern, rule.replacement);
    return out;
}

void AppLog::addSecret(const QString& secret, bool lasting) {
    if (secret.size() < kMinSecretLength)
        return;
    const qsizetype at = secrets_.indexOf(secret);
    if (at >= 0 && at < lastingSecrets_)
        return;
    if (at >= 0)
        secrets_.removeAt(at);
    if (lasting)
        secrets_.insert(lastingSecrets_++, secret);
    else
        secrets_.append(secret);
    if (secrets_.size() - lastingSecrets_ > keptSecrets)
        secrets_.removeAt(lastingSecrets_);
    longestSecret_ = 0;
    for (const QString& kept : std::as_const(secrets_))
        longestSecret_ = std::max(longestSecret_, kept.size());
}

QString AppLog::cutLine(const QString& line) {
    return cutWithin(line, 0);
}

// Controls are escaped first, so that a line from outside stays one line. A long line is
// redacted in a window a little longer than what can be kept, since the rules on a whole huge
// line are slow. Whatever the window's edge cuts off is still in the clear at the window's end, so
// those last units are dropped too: redacting shortens text and could otherwise pull them into
// view.
QString AppLog::_redactAndCut(const QString& line) const {
    const qsizetype guard = longestSecret_ + kRuleReach;
    const qsizetype window = maxLineBytes + guard; // in UTF-16 units, each at least one byte
    const QStringView whole(line);
    // Escaping only lengthens, so the first window units hold all that can be kept.
    const QString text = visibleControls(whole.first(std::min(whole.size(), window)));
    const qint64 beyond = whole.size() > window ? visibleControlsUtf8Size(whole.sliced(window)) : 0;
    if (text.size() <= window && beyond == 0)
        return cutLine(redact(text));
    const QStringView escaped(text);
    const qsizetype taken = std::min(escaped.size(), window);
    const QString head = redact(escaped.first(taken).toString());
    qsizetype safe = std::max<qsizetype>(head.size() - guard, 0);
    if (safe > 0 && head[safe - 1].isHighSurrogate())
        --safe;
    const QStringView view(head);
    return cutWithin(view.first(safe),
                     utf8Size(view.sliced(safe)) + utf8Size(escaped.sliced(taken)) + beyond);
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

    const QByteArray bytes = text.toUtf8();
    if (!runningSize_) {
        if (!QDir().mkpath(*directory_))
            return;
        // Only a regular file of this user's is written, never what a link or device names.
        if (const std::optional<QString> reason = notOwnFile(*file)) {
            _noteRefusal(*file + u" is "_s + *reason);
            return;
        }
        runningSize_ = QFileInfo(*file).size(); // 0 when the file does not exist
    }
    if (*runningSize_ > 0 && *runningSize_ + bytes.size() > sizeLimit_) {
        rotateFiles(*file);
        runningSize_ = 0;
    }

    try {
        appendToOwnFile(*file, bytes);
        *runningSize_ += bytes.size();
        refusal_.reset();
    } catch (const TextError& error) {
        runningSize_.reset();
        _noteRefusal(error.text());
    }
}

void AppLog::_noteRefusal(const QString& reason) {
    if (refusal_ == reason)
        return;
    refusal_ = reason;
    _show(_redactAndCut(u"log file: not written (%1)"_s.arg(reason)));
}

void AppLog::_show(const QString& line) {
    tail_.append(line);
    if (tail_.size() > kTailSize)
        tail_.removeFirst();
    qDebug().noquote() << line;
}

void appLog(const QString& line) {
    AppLog::instance().log(line);
}
