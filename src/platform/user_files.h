#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <optional>

// Files this program writes into the user's own folders. Each raises TextError on failure.

// $XDG_CONFIG_HOME when absolute, else $HOME/.config; HOME must be absolute.
QString userConfigFolder(const QProcessEnvironment& environment);
// $HOME, which must be absolute.
QString userHome(const QProcessEnvironment& environment);
// Why what is at the path is not this user's own regular file: a symbolic link, a device, a
// FIFO, a folder or another user's file. None when it is, or when nothing is there.
std::optional<QString> notOwnFile(const QString& path);
// What a reader asks of a file beyond its being the user's own regular file of at most a limit.
struct OwnFileRules {
    bool throughLink = false;   // a symbolic link is followed to the file it names
    bool othersMayWrite = true; // else a file the group or others may write is refused
};
// The file's content, none when there is no file. A link is not followed (unless the rules say
// so) and a FIFO or device never opened; a file that is not the user's own or is larger than
// `limit` bytes is refused.
std::optional<QByteArray> readOwnFile(const QString& path, qint64 limit, OwnFileRules rules = {});
// Creates the folder and its parents, then replaces the file as a whole: the content goes to a
// new file beside it, is synced and renamed into place, so that a failure leaves the old file as
// it was. Only the user's own regular file is replaced (see notOwnFile).
void writeWholeFile(const QString& path, const QByteArray& content);
// Appends to the user's own regular file, creating it when it is not there (see notOwnFile).
void appendToOwnFile(const QString& path, const QByteArray& content);
// Why no login file can name a program at this path (a newline, a tab...), none when one can.
std::optional<QString> controlCharacterIn(const QString& path);
// Deletes the file when it is there; a symbolic link is deleted itself, never its target.
void removeIfPresent(const QString& path);
