// The service's output as Tessil reads it: split into lines however it arrives, each line kept
// within its limit, and its announcement read as the starter reads it. Input: a byte whose bits
// pick the sizes of the pieces the rest arrives in (1 to 256 bytes), then the output.

#include "base/json_read.h"
#include "fuzz_support.h"
#include "worker/worker_process.h"

#include <QJsonDocument>
#include <cstdint>

namespace {

// "… [n more bytes]" at most, on a line that was cut.
constexpr qsizetype cutMarkerBytes = 40;

QStringList linesInPieces(QByteArrayView output, std::uint8_t sizes) {
    LineReader reader;
    QStringList lines;
    for (qsizetype n = 0; !output.isEmpty(); ++n) {
        const qsizetype piece = std::min<qsizetype>(output.size(), 1 + ((sizes * (n + 1)) & 0xff));
        lines << reader.read(output.first(piece), false);
        output = output.sliced(piece);
    }
    lines << reader.read({}, true);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView output(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QStringList lines = linesInPieces(output, data[0]);

    LineReader whole;
    QStringList atOnce = whole.read(output, false);
    atOnce << whole.read({}, true);
    require(lines == atOnce, "the lines do not depend on how the output arrives");

    for (const QString& line : lines) {
        require(!line.contains(u'\n') && !line.contains(u'\r'), "a line holds no line break",
                line.left(200));
        // Each byte kept reads as one UTF-16 unit at most, an invalid one as U+FFFD.
        require(line.size() <= LineReader::maxLineBytes + cutMarkerBytes,
                "a line keeps to its limit", line.left(200));
        if (!line.startsWith(u'{'))
            continue;
        // As the starter reads an announcement.
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString url = jsonText(event, QStringLiteral("url"));
        if (WorkerProcess::isLoopbackUrl(url))
            require(url.startsWith(QStringLiteral("http:"), Qt::CaseInsensitive),
                    "only a plain http address on this computer is taken", url);
        keep(jsonText(event, QStringLiteral("token")));
    }
    return 0;
}
