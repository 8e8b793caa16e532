// The app log's redaction with secrets taken from the input: no registered secret may survive
// in a redacted text or in a kept line, whether it fits or is cut, and a kept line fits; nor may a
// secret that a rule finds by its shape (a code in prose, a token as JSON, an address), written on
// a line of its own amid the text. Input: a flags byte (bits 0-1: how many secrets; bit 2: log the
// text repeated into a line of 15 to 23 KiB, bits 3-7 its length in steps of 256), per secret a
// length byte, a position byte and its characters; a byte for how many shaped secrets (0 to 3),
// per shaped secret a form byte, a position byte, a length byte and its characters; then the text.

#include "fuzz_support.h"
#include "platform/app_log.h"

#include <QStringList>
#include <cstdint>

namespace {

constexpr qsizetype minSecret = 6;
constexpr qsizetype secretLengths = 40; // 6 to 45 characters

// Secrets are spelt only in characters that no redaction writes of its own ("[redacted]",
// "Bearer", "~", "…@", a code's quotes, a cut's "… [n more bytes]"), so that a secret found
// afterwards came through from the input.
const QStringList& secretAlphabet() {
    static const QStringList symbols = [] {
        QStringList all;
        for (const QChar c : QStringLiteral("fghiklnpquvxzACDEFGHIJKLMNOPQRSTUVWXYZ!#$%&'()*+,-.:"
                                            ";<=>?\\^_`{|}\u00e9\u00fc\u00df\u4e2d"))
            all.append(QString(c));
        all.append(QStringLiteral("\U0001F600"));
        return all;
    }();
    return symbols;
}

// Secrets that a rule finds by their shape, each in the characters its rule reads as part of the
// value and no redaction writes of its own: digits for codes, capitals and digits for tokens,
// with capitals beyond ASCII for an address's local part (whose first character stays shown).
struct Form {
    const char16_t* text; // %1 stands for the secret
    const char16_t* alphabet;
};
constexpr char16_t digits[] = u"0123456789";
constexpr char16_t tokenCharacters[] = u"ACDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr char16_t addressCharacters[] = u"ACDEFGHIJKLMNOPQRSTUVWXYZ0123456789\u00c9\u00d6\u4e2d";
constexpr Form forms[] = {
    {u"code=%1", digits},
    {u"Your sign-in code is %1.", digits},
    {u"pairing code: %1", digits},
    {u"{\"token\": %1}", digits},
    {u"{\"code\":%1}", digits},
    {u"otp=%1&u=1", digits},
    {u"refresh_token=%1", tokenCharacters},
    {u"refresh token 7%1 refused", tokenCharacters},
    {u"Authorization: Bearer %1", tokenCharacters},
    {u"{\"refresh_token\": \"%1\"}", tokenCharacters},
    {u"password: '%1'", tokenCharacters},
    {u"https://account.example/connect?c=%1", tokenCharacters},
    {u"claim vqc_%1", tokenCharacters},
    {u"x%1@grace.example", addressCharacters},
    {u"x%1@churchpc", addressCharacters},
    {u"x%1%40grace.org", addressCharacters},
    {u"j%1@b\u00fccher.de", addressCharacters},
    {u"\"ann %1\"@grace.org", addressCharacters},
};

// Reads one byte, or none at the end of the input.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::optional<std::uint8_t> next() {
        if (size == 0)
            return std::nullopt;
        --size;
        return *data++;
    }
};

struct Secret {
    QString text;
    std::uint8_t position;
};

// The start of the line `at` falls in, so that a shaped secret is written between lines.
qsizetype lineStart(const QString& text, qsizetype at) {
    return at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
}

// Where a cut or an insertion at `at` falls without splitting a surrogate pair.
qsizetype placeIn(const QString& text, qsizetype at) {
    if (at > 0 && text[at - 1].isHighSurrogate())
        --at;
    return at;
}

void requireHidden(const QString& text, const QStringList& secrets, const char* where) {
    for (const QString& secret : secrets)
        require(!text.contains(secret), where, secret + QStringLiteral(" in ") + text);
}

void requireKeepable(const QString& line) {
    require(line.toUtf8().size() <= AppLog::maxLineBytes, "a kept line fits", line.left(200));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every log line is echoed to the debug console; a run prints nothing but findings.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const std::optional<std::uint8_t> flags = in.next();
    if (!flags)
        return 0;
    QList<Secret> secrets;
    for (int n = 1 + (*flags & 3) % 3; n > 0; --n) {
        const std::optional<std::uint8_t> length = in.next();
        const std::optional<std::uint8_t> position = in.next();
        if (!length || !position)
            break;
        Secret secret{{}, *position};
        for (qsizetype i = 0; i < minSecret + *length % secretLengths; ++i)
            secret.text += secretAlphabet()[in.next().value_or(i) % secretAlphabet().size()];
        secrets.append(secret);
    }
    struct Shaped {
        QString line;
        QString secret;
        std::uint8_t position;
    };
    QList<Shaped> shaped;
    for (int n = in.next().value_or(0) % 4; n > 0; --n) {
        const std::optional<std::uint8_t> form = in.next();
        const std::optional<std::uint8_t> position = in.next();
        const std::optional<std::uint8_t> length = in.next();
        if (!form || !position || !length)
            break;
        const Form& chosen = forms[*form % std::size(forms)];
        const QStringView alphabet(chosen.alphabet);
        QString secret;
        for (qsizetype i = 0; i < minSecret + *length % 10; ++i)
            secret += alphabet[in.next().value_or(i) % alphabet.size()];
        shaped.append({QString::fromUtf16(chosen.text).arg(secret), secret, *position});
    }
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(in.data), qsizetype(in.size));
    QStringList registered;
    AppLog log(std::nullopt, SystemClock::instance(), AppLog::defaultSizeLimit,
               QStringLiteral("/home/sam"));
    for (const Secret& secret : secrets) {
        text.insert(placeIn(text, text.size() * secret.position / 255), secret.text);
        log.addSecret(secret.text);
        registered.append(secret.text);
    }
    requireHidden(log.redact(text), registered, "a secret survives redaction");

    // Each shaped secret on a line of its own: it may be shown no more often than the text
    // around it already holds its characters.
    const QString around = text;
    for (const Shaped& secret : shaped) {
        const qsizetype at = lineStart(text, placeIn(text, text.size() * secret.position / 255));
        text.insert(at, secret.line + u'\n');
    }
    const QString redacted = log.redact(text);
    for (const Shaped& secret : shaped)
        require(redacted.count(secret.secret) <= around.count(secret.secret),
                "a secret found by its shape survives redaction",
                secret.line + QStringLiteral(" in ") + redacted.left(2000));

    QString line = text;
    if (*flags & 4 && !text.isEmpty()) {
        // From just under the longest kept line to past the window a long line is redacted in.
        const qsizetype length = AppLog::maxLineBytes - 1024 + (*flags >> 3) * 256;
        line = text.repeated(length / text.size() + 1);
        line.truncate(placeIn(line, length));
    }
    log.log(line);
    requireHidden(log.tail().last(), registered, "a secret survives in a kept line");
    requireKeepable(log.tail().last());
    const QString cut = AppLog::cutLine(line);
    requireKeepable(cut);
    require(AppLog::cutLine(cut) == cut, "a cut line stays as it is when cut again", cut.left(200));
    return 0;
}
