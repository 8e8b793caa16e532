/*
 * Subscribes to logind's sleep signal on the system bus in the constructor and passes on only the
 * wake half of it as woke(), staying idle without a bus.
 */
#include "platform/sleep_watch_logind.h"

#include <QDBusConnection>

LogindSleepWatch::LogindSleepWatch() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected())
        bus.connect(QStringLiteral("org.freedesktop.login1"),
                    QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void LogindSleepWatch::prepareForSleep(bool sleeping) {
    if (!sleeping)
        emit woke();
}
