#pragma once

#include "base/clock.h"

#include <QDateTime>
#include <array>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Decides when to try again to reach or start the service: a short backoff, slowing to once
// a minute while the service keeps exiting right after it starts.
class WorkerSupervisor {
public:
    using Reconnect = std::function<QCoro::Task<bool>()>;

    static constexpr std::array<milliseconds, 4> backoff{milliseconds(1000), milliseconds(2000),
                                                         milliseconds(5000), milliseconds(10000)};
    static constexpr milliseconds slowDelay{60'000};
    static constexpr milliseconds quickExitTime{10'000};
    static constexpr int quickExitLimit = 3;
    static constexpr milliseconds resetTime{60'000};

    WorkerSupervisor(Reconnect reconnect, Clock& clock);

    void schedule();
    milliseconds nextDelay() const;
    void connected();
    void healthy();
    void exited(milliseconds ranFor);
    QCoro::Task<bool> nudge();
    void resume() { stopped_ = false; }
    void stop();

    int attempt() const { return attempt_; }
    int quickExits() const { return quickExits_; }
    bool stopped() const { return stopped_; }
    bool keepsStopping() const { return quickExits_ >= quickExitLimit; }
    bool retryPending() const { return bool(retryTimer_); }

private:
    QCoro::Task<bool> _run();

    Reconnect reconnect_;
    Clock& clock_;
    int attempt_ = 0;
    int quickExits_ = 0;
    Timer retryTimer_;
    bool running_ = false;
    bool stopped_ = false;
    std::optional<qint64> connectedAt_; // ms since the epoch
};
