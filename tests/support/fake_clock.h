#pragma once

#include "base/clock.h"

#include <QTest>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Virtual time: timers fire only when a test advances the clock, in due order.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(10, 0)));

    QDateTime now() const override;
    Timer start(milliseconds delay, std::function<void()> fired) override;
    Timer startPeriodic(milliseconds interval, std::function<void()> fired) override;

    // Moves time forward, firing every timer that falls due on the way (re-armed ones too).
    void advance(milliseconds by);
    // Fires what is due now, such as zero-length waits.
    void settle() { advance(milliseconds(0)); }
    int pending() const;

private:
    struct Entry {
        quint64 id;
        qint64 due;
        qint64 interval; // 0 for a single shot
        std::function<void()> fired;
    };
    struct State {
        QDateTime origin;
        qint64 nowMs = 0;
        quint64 nextId = 1;
        std::vector<Entry> entries;
    };
    Timer add(milliseconds delay, qint64 interval, std::function<void()> fired);
    std::shared_ptr<State> state_;
};

// Runs the task on virtual time as far as it goes now and yields its value; a task that still
// waits fails the test at the caller's line.
template <class T>
T settled(FakeClock& clock, QCoro::Task<T> task, const char* file = __builtin_FILE(),
          int line = __builtin_LINE()) {
    auto value = std::make_shared<std::optional<T>>(); // shared: a task left waiting writes late
    auto keep = [](QCoro::Task<T> task, std::shared_ptr<std::optional<T>> value) -> QCoro::Task<> {
        *value = co_await std::move(task);
    };
    auto kept = keep(std::move(task), value);
    clock.settle();
    if (!*value) {
        QTest::qFail("the task is still waiting", file, line);
        return T{};
    }
    return std::move(**value);
}
