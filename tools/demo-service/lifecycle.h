#pragma once

#include "base/clock.h"

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

// Turns SIGTERM and SIGINT into a call on the event loop, so that the service stops cleanly.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void(int signal)> stop);
    ~TerminationSignals() override;

private:
    std::function<void(int)> stop_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Stops the service when the program that started it goes away: the kernel sends SIGTERM
// where it can, and a periodic look at the parent catches the rest.
class ParentWatch {
public:
    ParentWatch(Clock& clock, std::function<void()> gone);

private:
    Timer check_;
};
