#include "app_state/desktop_always_on.h"

#include "net/errors.h"

#include <QSet>
#include <algorithm>

QList<WakeTime> wakeTimes(const ServiceSchedule& schedule) {
    constexpr qint64 week = 7 * 1440;
    QSet<qint64> minutes;
    for (const ScheduleBlock& block : schedule.blocks) {
        const qsizetype day = dayCodes().indexOf(block.day);
        const QStringList parts = block.start.split(QLatin1Char(':'));
        bool hourOk = false;
        bool minuteOk = false;
        const qint64 hour = parts.value(0).toInt(&hourOk);
        const qint64 minute = parts.value(1).toInt(&minuteOk);
        if (day < 0 || parts.size() < 2 || !hourOk || !minuteOk)
            continue;
        const qint64 at = day * 1440 + hour * 60 + minute - schedule.preRollMin;
        minutes.insert(((at % week) + week) % week);
    }
    QList<qint64> sorted(minutes.begin(), minutes.end());
    std::sort(sorted.begin(), sorted.end());
    QList<WakeTime> times;
    for (const qint64 m : sorted)
        times.append({int(m / 1440), int(m % 1440 / 60), int(m % 60)});
    return times;
}

DesktopAlwaysOn::DesktopAlwaysOn(std::shared_ptr<WakeAgent> agent,
                                 std::shared_ptr<LoginItem> loginItem, WakeAgent::Log log)
    : agent_(std::move(agent)), loginItem_(std::move(loginItem)), log_(std::move(log)) {}

std::shared_ptr<DesktopAlwaysOn>
DesktopAlwaysOn::forPlatform(const QProcessEnvironment& environment, const QString& executable) {
    const auto runner = std::make_shared<QProcessRunner>();
#ifdef Q_OS_MACOS
    // The system's own login items need the native side; the login agent stands in.
    Q_UNUSED(executable);
    return std::make_shared<DesktopAlwaysOn>(
        std::make_shared<LaunchdWakeAgent>(environment, runner, WakeAgent::debugConsole()),
        std::make_shared<UnavailableLoginItem>());
#else
    return std::make_shared<DesktopAlwaysOn>(
        std::make_shared<SystemdWakeAgent>(environment, runner, executable,
                                           WakeAgent::debugConsole()),
        std::make_shared<XdgAutostartItem>(environment, executable));
#endif
}

QCoro::Task<> DesktopAlwaysOn::keepReady(ServiceSchedule schedule) {
    if (!openedAtLogin_)
        openedAtLogin_ = co_await _openAtLogin();
    co_await agent_->sync(wakeTimes(schedule));
}

QCoro::Task<> DesktopAlwaysOn::stop() {
    openedAtLogin_ = false;
    try {
        loginItem_->disable();
        log_(QStringLiteral("open at login: disabled"));
    } catch (...) {
        log_(QStringLiteral("open at login: disable failed (%1)")
                 .arg(errorText(std::current_exception())));
    }
    co_await agent_->removeAll();
}

QCoro::Task<bool> DesktopAlwaysOn::_openAtLogin() {
    bool unavailable = false;
    try {
        loginItem_->enable();
        log_(QStringLiteral("open at login: enabled"));
        co_return true;
    } catch (const LoginItemError& error) {
        unavailable = error.code() == QLatin1String("unavailable");
        if (!unavailable)
            log_(QStringLiteral("open at login: failed (%1)").arg(error.text()));
    } catch (...) {
        log_(QStringLiteral("open at login: failed (%1)").arg(errorText(std::current_exception())));
    }
    if (!unavailable)
        co_return false;
    const bool installed = co_await agent_->installLoginAgent();
    co_return installed;
}
