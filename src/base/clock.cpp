/*
 * Implements the timers on QTimer, each wrapped in a handle that owns the right to cancel it.
 * Dropping the handle stops the timer, so callers must keep it for as long as they want the
 * callback.
 */
#include "base/clock.h"

#include <QPointer>
#include <QTimer>

Timer& Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        cancel();
        cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
}

void Timer::cancel() {
    // Emptied before the call, so a repeated or nested cancel finds nothing to do.
    if (auto c = std::exchange(cancel_, nullptr))
        c();
}

namespace {
Timer startQTimer(milliseconds delay, bool periodic, std::function<void()> fired) {
    auto* timer = new QTimer;
    timer->setSingleShot(!periodic);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, periodic, fired = std::move(fired)] {
        // Deletion is deferred to the event loop, so the timer outlives its own callback.
        if (!periodic)
            timer->deleteLater();
        fired();
    });
    timer->start(delay);
    // The guard turns null once the timer is deleted, so cancelling after it fired is harmless.
    return Timer([guard = QPointer<QTimer>(timer)] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}
} // namespace

Timer SystemClock::start(milliseconds delay, std::function<void()> fired) {
    return startQTimer(delay, false, std::move(fired));
}

Timer SystemClock::startPeriodic(milliseconds interval, std::function<void()> fired) {
    return startQTimer(interval, true, std::move(fired));
}

SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}
