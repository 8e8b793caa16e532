/*
 * Reads, replaces, appends to and deletes files in the user's folders, and finds those folders
 * from the environment. One function, distrust, judges from a stat result whether something is
 * this user's own regular file, and reading and writing share its verdict. Reading and appending
 * put the question to the open descriptor, because a path can name something else a moment later.
 * Replacing asks it of the path, then renames a finished temporary file over it.
 */
#include "platform/user_files.h"

#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Describes errno as it stands, so call it straight after the failed call, before another one can
// change it.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Only an lstat can report a link; after a stat or fstat the first test never matches. The type is
// judged before the owner, so another user's FIFO is reported as a FIFO.
std::optional<QString> distrust(const struct stat& info) {
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("a device");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("not a regular file");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("owned by another user");
    return std::nullopt;
}

// The lstat of the path (its stat through a link), none when nothing is there.
std::optional<struct stat> statOf(const QByteArray& name, bool throughLink = false) {
    struct stat info {};
    if ((throughLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) == 0)
        return info;
    // ENOTDIR means a parent in the path is not a folder, so nothing can be there either. Other
    // errors, such as a folder that may not be searched, leave the question open and raise.
    if (errno == ENOENT || errno == ENOTDIR)
        return std::nullopt;
    throw TextError(systemError());
}

// Writes all of it, however the kernel splits it.
bool writeAll(int descriptor, const QByteArray& content) {
    qsizetype done = 0;
    // A short write goes on where it stopped: of 10 bytes with 6 taken, the next call starts at
    // offset 6 with 4 left. A signal before any byte was written only repeats the call.
    while (done < content.size()) {
        const ssize_t n = ::write(descriptor, content.constData() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QString userHome(const QProcessEnvironment& environment) {
    const QString home = environment.value(QStringLiteral("HOME"));
    // An unset or empty HOME is not absolute, so it ends here too.
    if (!QDir::isAbsolutePath(home))
        throw TextError(QStringLiteral("HOME is not set to an absolute folder"));
    return QDir::cleanPath(home);
}

QString userConfigFolder(const QProcessEnvironment& environment) {
    // The base directory rules ignore a relative XDG_CONFIG_HOME.
    const QString config = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (QDir::isAbsolutePath(config))
        return QDir::cleanPath(config);
    return userHome(environment) + QStringLiteral("/.config");
}

std::optional<QString> notOwnFile(const QString& path) {
    try {
        const std::optional<struct stat> info = statOf(QFile::encodeName(path));
        // Nothing at the path and an own regular file both give none; a stat that fails otherwise
        // comes back as the reason instead of raising.
        return info ? distrust(*info) : std::nullopt;
    } catch (const TextError& error) {
        return error.text();
    }
}

std::optional<QByteArray> readOwnFile(const QString& path, qint64 limit, OwnFileRules rules) {
    const QByteArray name = QFile::encodeName(path);
    const auto refuse = [&path](const QString& reason) {
        return TextError(QStringLiteral("%1 is %2").arg(path, reason));
    };
    const auto check = [&](const struct stat& info) {
        if (const std::optional<QString> reason = distrust(info))
            throw refuse(*reason);
        if (!rules.othersMayWrite && (info.st_mode & (S_IWGRP | S_IWOTH)))
            throw refuse(QStringLiteral("writable by others"));
    };
    const std::optional<struct stat> before = statOf(name, rules.throughLink);
    if (!before)
        return std::nullopt;
    // Comes before the open because merely opening a device can act on it. Should a FIFO take the
    // file's place in between, O_NONBLOCK keeps the open from waiting for a writer.
    check(*before);
    // Checked again once open: something put in its place meanwhile is not read either.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                                        (rules.throughLink ? 0 : O_NOFOLLOW));
    if (descriptor < 0)
        throw TextError(QStringLiteral("cannot read %1: %2").arg(path, systemError()));
    QFile file;
    // From a successful open on, `file` owns the descriptor and closes it on every later throw;
    // only when this fails must it be closed by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw TextError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0)
        throw TextError(QStringLiteral("cannot read %1: %2").arg(path, systemError()));
    check(opened);
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(limit);
    if (opened.st_size > limit)
        throw refuse(tooLarge);
    // The one byte beyond the limit tells a full file from one too large: with a limit of 100, a
    // 100-byte file gives 100 bytes and passes, a longer one gives 101 and is refused.
    const QByteArray content = file.read(limit + 1);
    if (content.size() > limit) // it grew since
        throw refuse(tooLarge);
    return content;
}

void writeWholeFile(const QString& path, const QByteArray& content) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw TextError(QStringLiteral("cannot create %1").arg(info.absolutePath()));
    const QByteArray name = QFile::encodeName(path);
    mode_t mode = S_IRUSR | S_IWUSR;
    // This lstat does not follow links, so a link at the path is refused rather than replaced by a
    // regular file. A new file keeps the owner-only mode set above.
    if (const std::optional<struct stat> existing = statOf(name)) {
        if (const std::optional<QString> reason = distrust(*existing))
            throw TextError(QStringLiteral("%1 is %2").arg(path, reason.value()));
        // Drops the file type bits and keeps the permissions: 0100644 becomes 0644.
        mode = existing->st_mode & 07777;
    }
    // A hidden name beside it: no loader takes a half-written file for one of its own.
    QByteArray temporary =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    // mkstemp fills in the X's within `temporary`, which from here on holds the real name for the
    // rename and the unlink. Being in the same folder keeps the rename within one file system.
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        throw TextError(QStringLiteral("cannot write %1: %2").arg(path, systemError()));
    QString failure;
    // The first step that fails skips the rest. The sync must come before the rename, or a crash
    // could leave the final name on content that never reached the disk.
    if (!writeAll(descriptor, content) || ::fchmod(descriptor, mode) != 0 ||
        ::fsync(descriptor) != 0)
        failure = systemError();
    // Closed even after a failure, but an earlier reason is kept, as it is the one that matters.
    if (::close(descriptor) != 0 && failure.isEmpty())
        failure = systemError();
    if (failure.isEmpty() && ::rename(temporary.constData(), name.constData()) != 0)
        failure = systemError();
    if (!failure.isEmpty()) {
        ::unlink(temporary.constData());
        throw TextError(QStringLiteral("cannot write %1: %2").arg(path, failure));
    }
    // The rename itself lasts once the folder is synced; a folder that cannot be is no failure.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void appendToOwnFile(const QString& path, const QByteArray& content) {
    // O_NOFOLLOW makes a link as the last part of the path fail with ELOOP, and O_NONBLOCK makes a
    // FIFO without a reader fail instead of hanging. The mode applies only to a file created here.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC,
               S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        if (errno == ELOOP)
            throw TextError(QStringLiteral("%1 is a symbolic link").arg(path));
        throw TextError(QStringLiteral("cannot write %1: %2").arg(path, systemError()));
    }
    struct stat info {};
    // Failures are collected rather than thrown at once, so that the one close below is reached on
    // each path. Nothing is written until the opened file has passed distrust.
    std::optional<QString> failure;
    if (::fstat(descriptor, &info) != 0)
        failure = QStringLiteral("cannot write %1: %2").arg(path, systemError());
    else if (const std::optional<QString> reason = distrust(info))
        failure = QStringLiteral("%1 is %2").arg(path, *reason);
    else if (!writeAll(descriptor, content))
        failure = QStringLiteral("cannot write %1: %2").arg(path, systemError());
    ::close(descriptor);
    if (failure)
        throw TextError(*failure);
}

std::optional<QString> controlCharacterIn(const QString& path) {
    // The message must not carry the character itself, so the path is percent-encoded except for
    // slashes and spaces: a newline shows as %0A.
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("the program's path holds a control character: %1")
                .arg(QString::fromLatin1(path.toUtf8().toPercentEncoding("/ ")));
    return std::nullopt;
}

void removeIfPresent(const QString& path) {
    const QFileInfo info(path);
    // exists() follows a link and is false for a dangling one, so isSymLink() is asked as well.
    if (!info.exists() && !info.isSymLink())
        return;
    if (!QFile::remove(path))
        throw TextError(QStringLiteral("cannot delete %1").arg(path));
}
