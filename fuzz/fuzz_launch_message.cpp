// What a later launch tells the running copy. Any line a peer on the single-instance socket
// sends is either read as a list of arguments or refused, and re-encoded reads back the same;
// any arguments a launch has are sent as one line that reads back as they were, whatever
// newlines or odd characters they hold. Input: a byte (bit 0: the rest is a line from a peer;
// else the launch's arguments, separated by NUL bytes).

#include "fuzz_support.h"
#include "platform/single_instance.h"

#include <cstdint>

namespace {
void requireOneLine(const QByteArray& message) {
    require(message.endsWith('\n') && message.count('\n') == 1, "a message is one line",
            QString::fromUtf8(message.left(200)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) {
        const std::optional<QStringList> arguments = SingleInstance::decode(rest);
        if (!arguments)
            return 0;
        const QByteArray again = SingleInstance::encode(*arguments);
        requireOneLine(again);
        require(SingleInstance::decode(again) == arguments, "a message read is read again alike",
                QString::fromUtf8(again.left(200)));
        return 0;
    }
    QStringList arguments;
    for (const QByteArray& part : rest.split('\0'))
        arguments << QString::fromLocal8Bit(part); // as main reads its arguments
    const QByteArray message = SingleInstance::encode(arguments);
    requireOneLine(message);
    require(SingleInstance::decode(message) == arguments, "the arguments arrive as they were",
            QString::fromUtf8(message.left(200)));
    return 0;
}
