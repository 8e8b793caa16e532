#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// `environment` moved into `home` for a whole run of the program: its config and state there,
// a runtime folder only its owner enters (the single-instance socket lives in it, and
// XDG_RUNTIME_DIR must be so), and no real systemctl or launchctl. Without XDG_RUNTIME_DIR
// when that folder could not be made.
inline QProcessEnvironment
inHome(const QTemporaryDir& home,
       QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_STATE_HOME", home.filePath("state"));
    environment.insert("APP_SANDBOX_CONTAINER_ID", "tests");
    const QString runtime = home.filePath("runtime");
    if (QDir(home.path()).mkdir("runtime") &&
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner))
        environment.insert("XDG_RUNTIME_DIR", runtime);
    else
        environment.remove("XDG_RUNTIME_DIR");
    return environment;
}
