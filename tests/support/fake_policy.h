#pragma once

#include "platform/desktop_always_on.h"

#include <QList>
#include <optional>

// Records the wake times it is asked to keep; gives `problem` as its outcome.
class FakePolicy : public KeepReadyPolicy {
public:
    QList<QList<WakeTime>> kept;
    int stops = 0;
    std::optional<QString> problem;
    QCoro::Task<std::optional<QString>> keepReady(QList<WakeTime> times) override {
        kept << times;
        co_return problem;
    }
    QCoro::Task<> stop() override {
        ++stops;
        co_return;
    }
};
