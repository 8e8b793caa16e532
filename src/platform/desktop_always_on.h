#pragma once

#include "platform/login_item.h"
#include "platform/wake_agent.h"

#include <QList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Keeps this computer ready for the schedule by itself, or stops doing so. Neither step raises:
// keepReady gives none when all is in place, else why it is not, in a few words.
class KeepReadyPolicy {
public:
    virtual ~KeepReadyPolicy() = default;
    virtual QCoro::Task<std::optional<QString>> keepReady(QList<WakeTime> times) = 0;
    virtual QCoro::Task<> stop() = 0;
};

// Open at login once per run, and the wake agent rewritten for every schedule.
class DesktopAlwaysOn : public KeepReadyPolicy {
public:
    DesktopAlwaysOn(std::shared_ptr<WakeAgent> agent, std::shared_ptr<LoginItem> loginItem,
                    WakeAgent::Log log = WakeAgent::debugConsole());

    QCoro::Task<std::optional<QString>> keepReady(QList<WakeTime> times) override;
    QCoro::Task<> stop() override;
    bool openedAtLogin() const { return openedAtLogin_; }

private:
    QCoro::Task<AgentOutcome> _openAtLogin();

    std::shared_ptr<WakeAgent> agent_;
    std::shared_ptr<LoginItem> loginItem_;
    WakeAgent::Log log_;
    bool openedAtLogin_ = false;
};
