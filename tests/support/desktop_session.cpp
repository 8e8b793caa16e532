/*
 * Runs an X server and a D-Bus daemon as child processes, reads from each one's standard output
 * where clients reach it, and ends it with its owner.
 */
#include "desktop_session.h"

VirtualScreen::VirtualScreen() {
    server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x900x24"});
    // The server prints just the display number, so 99 becomes ":99".
    if (server.waitForStarted() && server.waitForReadyRead(10000))
        name = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
}

VirtualScreen::~VirtualScreen() {
    server.terminate();
    server.waitForFinished(5000);
}

PrivateBus::PrivateBus() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (daemon_.waitForReadyRead(10000))
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    // QtDBus holds named connections for the whole process until they are disconnected by name.
    for (const QString& name : names_)
        QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    daemon_.waitForFinished();
}

QDBusConnection PrivateBus::connect(const QString& name) {
    names_ << name + QLatin1Char('@') + address_;
    return QDBusConnection::connectToBus(address_, names_.last());
}
