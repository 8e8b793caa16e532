#pragma once

#include "app_state/desktop_always_on.h"

#include <QList>
#include <optional>

// Records what it is asked to keep ready; gives `problem` as its outcome.
class FakePolicy : public KeepReadyPolicy {
public:
    QList<ServiceSchedule> kept;
    int stops = 0;
    std::optional<QString> problem;
    QCoro::Task<std::optional<QString>> keepReady(ServiceSchedule schedule) override {
        kept << schedule;
        co_return problem;
    }
    QCoro::Task<> stop() override {
        ++stops;
        co_return;
    }
};
