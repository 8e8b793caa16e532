// The program lines of the login files, read back by the rules of their formats: the autostart
// entry's Exec key (the desktop entry's string escapes, its quoting and its field codes) and the
// systemd units' ExecStart (specifiers, then systemd's quoting and C escapes). For any path a
// program can have, each line either reads back as the program and "--background", or the
// writer refuses the path. Input: the path's text below "/".

#include "base/errors.h"
#include "fuzz_support.h"
#include "platform/login_item_xdg.h"
#include "platform/wake_agent_systemd.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

namespace {

using Arguments = std::optional<QStringList>; // none: the line breaks the format's rules

// The value of `key` on its own line of `text`.
std::optional<QString> valueOf(const QString& text, const QString& key) {
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return std::nullopt;
}

// A desktop entry's Exec value: the string type's escapes, then arguments split at spaces,
// quoted whole in double quotes with \" \` \$ \\ escaped, or unquoted without a reserved
// character; then the field codes, of which only %% (a "%") names no file.
Arguments desktopExec(const QString& value) {
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            unescaped += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        const char16_t c = value[i].unicode();
        if (c == u's')
            unescaped += u' ';
        else if (c == u'n')
            unescaped += u'\n';
        else if (c == u't')
            unescaped += u'\t';
        else if (c == u'r')
            unescaped += u'\r';
        else if (c == u'\\')
            unescaped += u'\\';
        else
            return std::nullopt;
    }
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const auto fieldCodes = [](const QString& argument) -> std::optional<QString> {
        QString out;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != u'%') {
                out += argument[i];
                continue;
            }
            if (++i == argument.size() || argument[i] != u'%')
                return std::nullopt; // a field code, which stands for something else
            out += u'%';
        }
        return out;
    };
    QStringList arguments;
    qsizetype i = 0;
    while (i < unescaped.size()) {
        if (unescaped[i] == u' ') {
            ++i;
            continue;
        }
        QString argument;
        if (unescaped[i] == u'"') {
            for (++i;; ++i) {
                if (i == unescaped.size())
                    return std::nullopt; // unclosed
                const QChar c = unescaped[i];
                if (c == u'"')
                    break;
                if (c == u'\\') {
                    if (++i == unescaped.size() || !QStringLiteral("\"`$\\").contains(unescaped[i]))
                        return std::nullopt;
                    argument += unescaped[i];
                } else if (c == u'`' || c == u'$') {
                    return std::nullopt; // must be escaped in quotes
                } else {
                    argument += c;
                }
            }
            ++i;
            if (i < unescaped.size() && unescaped[i] != u' ')
                return std::nullopt; // quoted as a whole or not at all
        } else {
            for (; i < unescaped.size() && unescaped[i] != u' '; ++i) {
                if (reserved.contains(unescaped[i]))
                    return std::nullopt;
                argument += unescaped[i];
            }
        }
        const std::optional<QString> expanded = fieldCodes(argument);
        if (!expanded)
            return std::nullopt;
        arguments << *expanded;
    }
    return arguments;
}

// systemd's ExecStart value: specifiers first (only %% stands for itself), then words split at
// whitespace, each with double- or single-quoted parts and C escapes; the program must be an
// absolute path that takes none of the prefixes "@-:+!".
Arguments execStart(const QString& value) {
    QString line;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'%') {
            line += value[i];
            continue;
        }
        if (++i == value.size() || value[i] != u'%')
            return std::nullopt; // a specifier that would stand for something else
        line += u'%';
    }
    static const QString whitespace = QStringLiteral(" \t\n\r");
    const auto escape = [](QChar c) -> std::optional<QChar> {
        switch (c.unicode()) {
        case u'a':
            return QChar(u'\a');
        case u'b':
            return QChar(u'\b');
        case u'f':
            return QChar(u'\f');
        case u'n':
            return QChar(u'\n');
        case u'r':
            return QChar(u'\r');
        case u't':
            return QChar(u'\t');
        case u'v':
            return QChar(u'\v');
        case u's':
            return QChar(u' ');
        case u'\\':
        case u'"':
        case u'\'':
            return c;
        default:
            return std::nullopt; // numeric escapes are never written here
        }
    };
    QStringList words;
    qsizetype i = 0;
    while (i < line.size()) {
        if (whitespace.contains(line[i])) {
            ++i;
            continue;
        }
        QString word;
        QChar quote;
        for (; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quote.isNull() && whitespace.contains(c))
                break;
            if (c == u'\\') {
                if (++i == line.size())
                    return std::nullopt;
                const std::optional<QChar> escaped = escape(line[i]);
                if (!escaped)
                    return std::nullopt;
                word += *escaped;
            } else if (!quote.isNull() && c == quote) {
                quote = QChar();
            } else if (quote.isNull() && (c == u'"' || c == u'\'')) {
                quote = c;
            } else {
                word += c;
            }
        }
        if (!quote.isNull())
            return std::nullopt; // unclosed
        words << word;
    }
    if (words.isEmpty() || !words.first().startsWith(u'/'))
        return std::nullopt;
    return words;
}

// Paths the writer of the units refuses, as its own check says.
bool systemdRefuses(const QString& path) {
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'"' || c == u'\'' || c == u'\\')
            return true;
    return false;
}

// A path the file system can hold: absolute and clean, no NUL, no name over 255 bytes.
bool possiblePath(const QString& path) {
    if (path.contains(QChar(u'\0')) || path.toUtf8().size() >= 4096 ||
        QDir::cleanPath(path) != path)
        return false;
    for (const QString& name : path.split(u'/'))
        if (name.toUtf8().size() > 255)
            return false;
    return true;
}

const QTemporaryDir& configFolder() {
    static const QTemporaryDir dir(QStringLiteral("/dev/shm/fuzz-exec-lines-XXXXXX"));
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path =
        u'/' + QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!possiblePath(path))
        return 0;
    const QStringList expected{path, QStringLiteral("--background")};

    // The autostart entry as the writer leaves it, when it takes the path.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), configFolder().path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder().path());
    XdgAutostartItem item(environment, path);
    bool written = true;
    try {
        item.enable();
    } catch (const LoginItemError&) {
        written = false;
    }
    const QString entry = QString::fromUtf8(XdgAutostartItem::entry(path));
    if (written) {
        QFile file(item.path());
        require(file.open(QIODevice::ReadOnly), "the entry written can be read");
        require(QString::fromUtf8(file.readAll()) == entry, "the entry is written as made");
        file.close();
        item.disable();
    }
    const std::optional<QString> exec = valueOf(entry, QStringLiteral("Exec"));
    require(exec.has_value(), "the entry has one Exec line", entry);
    const Arguments desktop = desktopExec(*exec);
    if (written)
        require(desktop == expected, "a written Exec line reads back as the program", *exec);

    for (const QByteArray& unit :
         {SystemdWakeAgent::loginService(path), SystemdWakeAgent::wakeService(path)}) {
        const std::optional<QString> start = valueOf(QString::fromUtf8(unit), "ExecStart");
        require(start.has_value(), "the unit has one ExecStart line", QString::fromUtf8(unit));
        if (!systemdRefuses(path))
            require(execStart(*start) == expected, "an ExecStart line reads back as the program",
                    *start);
    }
    return 0;
}
