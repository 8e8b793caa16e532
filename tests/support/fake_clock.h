#pragma once

#include "platform/clock.h"

#include <memory>
#include <optional>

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
