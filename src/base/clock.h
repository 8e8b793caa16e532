#pragma once

#include <QDateTime>
#include <chrono>
#include <coroutine>
#include <functional>

using std::chrono::milliseconds;

// A pending timer; cancels itself when destroyed or reassigned.
class Timer {
public:
    Timer() = default;
    explicit Timer(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Timer(Timer&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    void cancel();
    explicit operator bool() const { return bool(cancel_); }

private:
    std::function<void()> cancel_;
};

// The one source of time and timers, so that everything that waits can run in virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Now as milliseconds since the epoch, for timing: it needs no local-zone lookup.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
    virtual Timer start(milliseconds delay, std::function<void()> fired) = 0;
    virtual Timer startPeriodic(milliseconds interval, std::function<void()> fired) = 0;

    // auto wait = clock.sleep(d); co_await std::move(wait); resumes after d on this clock.
    auto sleep(milliseconds delay) {
        struct Awaiter {
            Clock& clock;
            milliseconds delay;
            Timer timer;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> h) {
                timer = clock.start(delay, [h] { h.resume(); });
            }
            void await_resume() noexcept { timer = Timer(); }
        };
        return Awaiter{*this, delay, {}};
    }
};

// Wall-clock time and QTimer.
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
    Timer start(milliseconds delay, std::function<void()> fired) override;
    Timer startPeriodic(milliseconds interval, std::function<void()> fired) override;

    static SystemClock& instance();
};
