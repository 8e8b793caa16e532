/*
 * Keeps virtual time as milliseconds past a start date, with the waiting timers in shared state.
 * Starting a timer adds an entry and returns a handle holding the function that removes it;
 * advancing runs due entries one by one, setting the time to each one's due moment first.
 */
#include "support/fake_clock.h"

#include <algorithm>

FakeClock::FakeClock(QDateTime start) : state_(std::make_shared<State>()) {
    state_->origin = std::move(start);
}

QDateTime FakeClock::now() const {
    return state_->origin.addMSecs(state_->nowMs);
}

Timer FakeClock::start(milliseconds delay, std::function<void()> fired) {
    return add(delay, 0, std::move(fired));
}

Timer FakeClock::startPeriodic(milliseconds interval, std::function<void()> fired) {
    // At least 1 ms, because an interval of 0 marks a single shot.
    return add(interval, std::max<qint64>(1, interval.count()), std::move(fired));
}

Timer FakeClock::add(milliseconds delay, qint64 interval, std::function<void()> fired) {
    const quint64 id = state_->nextId++;
    state_->entries.push_back(
        {id, state_->nowMs + std::max<qint64>(0, delay.count()), interval, std::move(fired)});
    // Weak, so a handle that outlives the clock finds nothing to remove.
    return Timer([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock())
            std::erase_if(state->entries, [id](const Entry& e) { return e.id == id; });
    });
}

void FakeClock::advance(milliseconds by) {
    const qint64 target = state_->nowMs + by.count();
    for (;;) {
        auto& entries = state_->entries;
        auto next = std::min_element(entries.begin(), entries.end(), [](auto& a, auto& b) {
            // Timers due at the same moment fire in the order they were started.
            return a.due != b.due ? a.due < b.due : a.id < b.id;
        });
        if (next == entries.end() || next->due > target)
            break;
        state_->nowMs = std::max(state_->nowMs, next->due);
        // Copied, and its entry re-armed or erased, before the call: the callback may start or
        // cancel timers, which invalidates `next`.
        std::function<void()> fired = next->fired;
        if (next->interval > 0)
            next->due += next->interval;
        else
            entries.erase(next);
        fired();
    }
    state_->nowMs = std::max(state_->nowMs, target);
}

int FakeClock::pending() const {
    return int(state_->entries.size());
}
