/*
 * Keeps the service reachable with one retry timer and at most one attempt running at a time. An
 * exit or a failed attempt arms the timer, the timer runs the reconnect callback, and another
 * failure arms it with the next delay. After stop() nothing is armed until nudge() or resume()
 * clears the flag.
 */
#include "worker/worker_supervisor.h"

WorkerSupervisor::WorkerSupervisor(Reconnect reconnect, Clock& clock)
    : reconnect_(std::move(reconnect)), clock_(clock) {}

milliseconds WorkerSupervisor::nextDelay() const {
    if (keepsStopping())
        return slowDelay;
    return backoff[std::min<size_t>(attempt_, backoff.size() - 1)];
}

void WorkerSupervisor::schedule() {
    if (stopped_ || retryTimer_ || running_)
        return;
    // Read before the count moves: the first retry waits 1 s, the second 2 s, the fifth still 10
    // s.
    const milliseconds delay = nextDelay();
    if (!keepsStopping())
        ++attempt_;
    retryTimer_ = clock_.start(delay, [this] {
        retryTimer_ = Timer();
        _run();
    });
}

QCoro::Task<bool> WorkerSupervisor::_run() {
    if (running_ || stopped_)
        co_return false;
    running_ = true;
    bool result = false;
    try {
        result = co_await reconnect_();
    } catch (...) {
        result = false;
    }
    // Cleared first, since schedule() does nothing while an attempt runs.
    running_ = false;
    if (!stopped_ && !result)
        schedule();
    co_return result;
}

void WorkerSupervisor::connected() {
    connectedAt_ = clock_.msecsSinceEpoch();
}

void WorkerSupervisor::healthy() {
    attempt_ = 0;
    // A service that answers but soon exits keeps its count, so keepsStopping() can still become
    // true.
    if (connectedAt_ && clock_.msecsSinceEpoch() - *connectedAt_ >= quickExitTime.count())
        quickExits_ = 0;
}

void WorkerSupervisor::exited(milliseconds ranFor) {
    if (stopped_)
        return;
    connectedAt_.reset();
    if (ranFor >= resetTime)
        attempt_ = 0;
    if (ranFor >= quickExitTime)
        quickExits_ = 0;
    else
        ++quickExits_;
    schedule();
}

QCoro::Task<bool> WorkerSupervisor::nudge() {
    stopped_ = false;
    retryTimer_ = Timer();
    attempt_ = 0;
    co_return co_await _run();
}

void WorkerSupervisor::stop() {
    stopped_ = true;
    retryTimer_ = Timer();
}
