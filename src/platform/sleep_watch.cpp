#include "platform/sleep_watch.h"

#ifdef Q_OS_LINUX
#include <QDBusConnection>

namespace {
// logind says PrepareForSleep(true) before a sleep and PrepareForSleep(false) after the wake.
// Without a system bus (a container, a bare session) it quietly never fires.
class LogindSleepWatch : public SleepWatch {
    Q_OBJECT
public:
    LogindSleepWatch() {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (bus.isConnected())
            bus.connect(QStringLiteral("org.freedesktop.login1"),
                        QStringLiteral("/org/freedesktop/login1"),
                        QStringLiteral("org.freedesktop.login1.Manager"),
                        QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    }

private slots:
    void prepareForSleep(bool sleeping) {
        if (!sleeping)
            emit woke();
    }
};
} // namespace

std::unique_ptr<SleepWatch> SleepWatch::forPlatform() {
    return std::make_unique<LogindSleepWatch>();
}

#include "sleep_watch.moc"
#else
std::unique_ptr<SleepWatch> SleepWatch::forPlatform() {
    return std::make_unique<SleepWatch>();
}
#endif
