/*
 * Replaces control characters with printable escapes and can tell the size of the result
 * beforehand. Both functions rest on isControl, and escapeLength must agree with what escapeOf
 * builds, or the counted size is wrong.
 */
#include "platform/visible_controls.h"

namespace {
// C0 and C1 controls, DEL, and the Unicode line and paragraph separators; not the tab.
bool isControl(char16_t c) {
    return (c < 0x20 && c != u'\t') || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

// "\\n", "\\x1b", "\\u2028": all ASCII.
qsizetype escapeLength(char16_t c) {
    return (c == u'\n' || c == u'\r') ? 2 : c <= 0xff ? 4 : 6;
}

QString escapeOf(char16_t c) {
    switch (c) {
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    default:
        break;
    }
    if (c <= 0xff)
        return QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
}
} // namespace

QString visibleControls(QStringView text) {
    // Finds the first control; text without one is copied as it is, and otherwise the part before
    // it needs no second look.
    qsizetype first = 0;
    while (first < text.size() && !isControl(text[first].unicode()))
        ++first;
    if (first == text.size())
        return text.toString();
    QString out = text.first(first).toString();
    out.reserve(text.size() + 16);
    for (const QChar c : text.sliced(first)) {
        if (isControl(c.unicode()))
            out += escapeOf(c.unicode());
        else
            out += c;
    }
    return out;
}

qint64 visibleControlsUtf8Size(QStringView text) {
    qint64 bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Escapes count one byte per character. A valid surrogate pair is 4 bytes for two units,
        // hence the extra step of `i`.
        if (isControl(u))
            bytes += escapeLength(u);
        else if (!QChar::isSurrogate(u))
            bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            bytes += 4, ++i;
        else
            bytes += 1; // a lone half is written as "?"
    }
    return bytes;
}
