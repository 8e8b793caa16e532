#include "app_state/app_state.h"

QCoro::Task<std::optional<QJsonObject>> AppState::getSchedule() {
    return _act([this] { return _connected()->getSchedule(); });
}

QCoro::Task<std::optional<QJsonObject>> AppState::saveSchedule(QJsonObject document) {
    auto saving = _act([this, document] { return _connected()->saveSchedule(document); },
                       QStringLiteral("Service schedule saved"));
    const std::optional<QJsonObject> saved = co_await std::move(saving);
    if (saved)
        keepReady(*saved, true); // the wake times follow the schedule as stored; not waited for
    co_return saved;
}
