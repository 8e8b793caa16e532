#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A folder `name` in `home` that only its owner may enter, as XDG_RUNTIME_DIR must be; its
// path, or empty when it could not be made.
inline QString ownerOnlyFolder(const QTemporaryDir& home, const QString& name) {
    const QString path = home.filePath(name);
    const bool made = QDir(home.path()).mkdir(name) &&
                      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
    return made ? path : QString();
}
