/*
 * Registers the app to open at login, then hands the wake times to the agent. keepReady repeats
 * the login step on each call until one attempt reports done, and syncs the times even when that
 * step failed. stop() undoes both and clears the flag, so that a later keepReady registers again.
 */
#include "platform/desktop_always_on.h"

#include "base/errors.h"

DesktopAlwaysOn::DesktopAlwaysOn(std::shared_ptr<WakeAgent> agent,
                                 std::shared_ptr<LoginItem> loginItem, WakeAgent::Log log)
    : agent_(std::move(agent)), loginItem_(std::move(loginItem)), log_(std::move(log)) {}

QCoro::Task<std::optional<QString>> DesktopAlwaysOn::keepReady(QList<WakeTime> times) {
    std::optional<QString> failure;
    if (!openedAtLogin_) {
        auto open = _openAtLogin();
        const AgentOutcome opened = co_await std::move(open);
        openedAtLogin_ = opened.done;
        failure = opened.failure;
    }
    auto sync = agent_->sync(times);
    const AgentOutcome synced = co_await std::move(sync);
    // Only one text fits the result, so when both steps fail the login failure is the one told.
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
        // An "unavailable" login item leaves failure empty, and control falls through to the
        // agent's own login entry. Any other error returns done as false, which makes the next
        // keepReady try again.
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
