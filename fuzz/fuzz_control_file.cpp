// The control file as Tessil reads it: whatever is at its place, the content comes back exactly
// when it is the user's own small regular file (or a link to one) that nobody else may write,
// anything else is refused with its path and reason, and nothing ever blocks. Then the content
// is read for its address and token as the attach reads it. Input: a byte whose bits pick what
// is at the place (bits 0-2), whether the group or others may write it (bit 3), and whether it
// is padded past the limit (bit 4); then the content.

#include "base/errors.h"
#include "base/json_read.h"
#include "fuzz_support.h"
#include "worker/worker_process.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Kind { file, linkToFile, fifo, folder, linkToFifo, danglingLink, device, nothing };

const QTemporaryDir& folder() {
    static const QTemporaryDir dir;
    return dir;
}

void clear(const QString& path) {
    ::unlink(QFile::encodeName(path).constData());
    ::rmdir(QFile::encodeName(path).constData());
}

void write(const QString& path, const QByteArray& content, mode_t mode) {
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the fixture is written");
    file.write(content);
    file.close();
    require(::chmod(QFile::encodeName(path).constData(), mode) == 0, "the fixture's mode is set");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto kind = Kind(data[0] & 7);
    const bool shared = data[0] & 8;
    QByteArray content(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 16)
        content.append(QByteArray(WorkerProcess::controlFileLimit + 1 - content.size() % 7, ' '));
    const mode_t mode = shared ? 0622 : 0600;

    const QString path = folder().filePath(QStringLiteral("control.json"));
    const QString target = folder().filePath(QStringLiteral("kept"));
    clear(path);
    clear(target);
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Kind::file:
        write(path, content, mode);
        break;
    case Kind::linkToFile:
        write(target, content, mode);
        ::symlink(QFile::encodeName(target).constData(), name.constData());
        break;
    case Kind::fifo:
        ::mkfifo(name.constData(), mode);
        break;
    case Kind::folder:
        ::mkdir(name.constData(), 0700);
        break;
    case Kind::linkToFifo:
        ::mkfifo(QFile::encodeName(target).constData(), mode);
        ::symlink(QFile::encodeName(target).constData(), name.constData());
        break;
    case Kind::danglingLink:
        ::symlink("nowhere", name.constData());
        break;
    case Kind::device:
        ::symlink("/dev/zero", name.constData());
        break;
    case Kind::nothing:
        break;
    }

    const bool regular = kind == Kind::file || kind == Kind::linkToFile;
    const bool trusted = regular && !shared && content.size() <= WorkerProcess::controlFileLimit;
    const bool nothing = kind == Kind::nothing || kind == Kind::danglingLink;
    std::optional<QByteArray> read;
    try {
        read = WorkerProcess::readControlFile(path);
        if (read) {
            require(trusted, "only the user's own small file that nobody else writes is read");
            require(read == content, "the file is read whole");
        } else {
            require(nothing, "only where nothing is there is nothing read");
        }
    } catch (const TextError& error) {
        require(!trusted && !nothing, "the user's own small file is read", error.text());
        require(error.text().startsWith(path + QLatin1Char(' ')),
                "a refusal names the file and why", error.text());
    }
    if (!read)
        return 0;

    // As the attach reads it.
    const QJsonObject control = QJsonDocument::fromJson(*read).object();
    const QString url = jsonText(control, "url");
    keep(jsonText(control, "token"));
    if (WorkerProcess::isLoopbackUrl(url))
        require(url.startsWith(QStringLiteral("http:"), Qt::CaseInsensitive),
                "only a plain http address on this computer is taken", url);
    return 0;
}
