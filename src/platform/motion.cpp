#include "platform/motion.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

bool animationsDisabled() {
#ifdef Q_OS_LINUX
    // GNOME and most GTK desktops keep the choice in the interface settings.
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return false;
    QProcess query;
    query.start(gsettings, {"get", "org.gnome.desktop.interface", "enable-animations"});
    if (!query.waitForFinished(500) || query.exitCode() != 0)
        return false;
    return query.readAllStandardOutput().trimmed() == "false";
#else
    return false;
#endif
}
