#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// Files this program writes into the user's own folders. Each raises TextError on failure.

// $XDG_CONFIG_HOME when absolute, else $HOME/.config; HOME must be absolute.
QString userConfigFolder(const QProcessEnvironment& environment);
// $HOME, which must be absolute.
QString userHome(const QProcessEnvironment& environment);
// Creates the folder and its parents, then replaces the file as a whole. A symbolic link in the
// file's place is refused rather than followed.
void writeWholeFile(const QString& path, const QByteArray& content);
// Deletes the file when it is there; a symbolic link is deleted itself, never its target.
void removeIfPresent(const QString& path);
