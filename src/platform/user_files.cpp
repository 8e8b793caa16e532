#include "platform/user_files.h"

#include "net/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString userHome(const QProcessEnvironment& environment) {
    const QString home = environment.value(QStringLiteral("HOME"));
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

void writeWholeFile(const QString& path, const QByteArray& content) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw TextError(QStringLiteral("cannot create %1").arg(info.absolutePath()));
    if (info.isSymLink())
        throw TextError(QStringLiteral("%1 is a symbolic link").arg(path));
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw TextError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void removeIfPresent(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (!QFile::remove(path))
        throw TextError(QStringLiteral("cannot delete %1").arg(path));
}
