/*
 * Sets up opening at login and the wake times for the scheduled blocks. keepReady tries to open at
 * login until that has worked once, and hands the wake times to the agent on each call; stop
 * undoes this and lets a later keepReady start over.
 */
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
        // Wraps into 0 to 10079, since the pre-roll can reach back into the previous week: day 0
        // at 00:10 with 30 minutes gives -20, then 10060, which is day 6 at 23:40. The set drops
        // blocks that share a minute.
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

QCoro::Task<std::optional<QString>> DesktopAlwaysOn::keepReady(ServiceSchedule schedule) {
    std::optional<QString> failure;
    if (!openedAtLogin_) {
        auto open = _openAtLogin();
        const AgentOutcome opened = co_await std::move(open);
        openedAtLogin_ = opened.done;
        failure = opened.failure;
    }
    // Synced even when opening at login failed; if both fail, the login failure is the one
    // returned.
    auto sync = agent_->sync(wakeTimes(schedule));
    const AgentOutcome synced = co_await std::move(sync);
    co_return failure ? failure : synced.failure;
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
    auto remove = agent_->removeAll();
    co_await std::move(remove);
}

QCoro::Task<AgentOutcome> DesktopAlwaysOn::_openAtLogin() {
    std::optional<QString> failure;
    try {
        loginItem_->enable();
        log_(QStringLiteral("open at login: enabled"));
        co_return AgentOutcome{true, std::nullopt};
    } catch (const LoginItemError& error) {
        // An "unavailable" error leaves failure empty, which leads to the login agent below; any
        // other error is returned without trying it. The agent is awaited after the handlers
        // because co_await is not allowed inside a catch block.
        if (error.code() != QLatin1String("unavailable"))
            failure = error.text();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure) {
        log_(QStringLiteral("open at login: failed (%1)").arg(*failure));
        co_return AgentOutcome{false, failure};
    }
    auto install = agent_->installLoginAgent();
    co_return co_await std::move(install);
}
