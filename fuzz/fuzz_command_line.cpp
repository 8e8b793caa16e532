// The command line as Tessil reads it before anything starts: which request wins, and that what
// goes to the terminal (an option not understood, the reason a report failed) holds no control
// character of the caller's. Input: a byte (bit 0: the rest is UTF-16 text for the terminal;
// else the arguments after the program's name, separated by NUL bytes).

#include "fuzz_support.h"
#include "platform/launch_arguments.h"
#include "platform/visible_controls.h"

#include <cstdint>

namespace {
void requireNoControls(const QString& text, const char* where) {
    for (const QChar c : text)
        require(c == u'\n' || c == u'\t' ||
                    (c >= u' ' && c != u'\x7f' && !(c >= u'\x80' && c <= u'\x9f') &&
                     c != u'\u2028' && c != u'\u2029'),
                where, QStringLiteral("U+%1").arg(int(c.unicode()), 4, 16, QChar(u'0')));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) {
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(rest.constData()),
                                                rest.size() / 2);
        const QString shown = visibleControls(text);
        requireNoControls(QString(shown).remove(u'\n'), "a text for the terminal is one line");
        require(!shown.contains(u'\n'), "a text for the terminal is one line", shown);
        require(visibleControls(shown) == shown, "escaping twice changes nothing more", shown);
        require(visibleControlsUtf8Size(text) == shown.toUtf8().size(),
                "the escaped text's size is counted right", shown);
        return 0;
    }
    QStringList arguments{QStringLiteral("tessil")};
    for (const QByteArray& part : rest.split('\0'))
        arguments << QString::fromLocal8Bit(part);
    const LaunchRequest request = readLaunchArguments(arguments);
    using Action = LaunchRequest::Action;
    if (request.action == Action::unknownOption) {
        require(arguments.mid(1).contains(request.option) && request.option.startsWith(u"--"),
                "the option not understood is one given", request.option);
        requireNoControls(unknownOptionText(request.option),
                          "no control character of the caller's reaches the terminal");
        return 0;
    }
    require(request.option.isEmpty(), "only an option not understood is named", request.option);
    const auto asked = [&arguments](const char* option) {
        return arguments.mid(1).contains(QLatin1String(option));
    };
    switch (request.action) {
    case Action::help:
        require(asked("--help"), "help only when asked");
        break;
    case Action::version:
        require(asked("--version") && !asked("--help"), "the version only when asked, after help");
        break;
    case Action::diagnostics:
        require(asked("--diagnostics") && !asked("--help") && !asked("--version"),
                "diagnostics only when asked, after help and the version");
        break;
    case Action::open:
        require(!asked("--help") && !asked("--version") && !asked("--diagnostics"),
                "a request asked for is answered");
        break;
    case Action::unknownOption:
        break;
    }
    return 0;
}
