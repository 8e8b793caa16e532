/*
 * Carries the first start from the search for consoles, through sending the chosen set-up to the
 * service, to closing the first run. A failed search comes back as an ordinary reply, while a
 * failed set-up is left to _act.
 */
#include "app_state/app_state.h"

#include "base/errors.h"
#include "platform/preference_keys.h"

#include <QJsonArray>

QCoro::Task<QJsonObject> AppState::discover(QStringList hints, bool yamaha) {
    std::exception_ptr failure;
    try {
        const std::shared_ptr<WorkerClient> client = _connected(); // kept while it answers
        auto asked = client->discover(hints, yamaha);
        co_return co_await std::move(asked);
    } catch (...) {
        failure = std::current_exception();
    }
    // Same shape as an answer that found nothing, with the hints handed back and the failure's
    // text under "error".
    co_return QJsonObject{{QStringLiteral("consoles"), QJsonArray()},
                          {QStringLiteral("hints"), QJsonArray::fromStringList(hints)},
                          {QStringLiteral("error"), errorText(failure)}};
}

AppState::Reply AppState::bootstrap(QString campusName, QString console, QJsonObject schedule) {
    return _act([this, name = campusName.trimmed(), console, schedule] {
        return _connected()->bootstrap(name, console, schedule);
    });
}

void AppState::finishFirstRun(bool openByItself) {
    openByItself_ = openByItself;
    _store(PreferenceKeys::openByItself, openByItself);
    firstRunPending_ = false;
    residentHintShown_ = true;
    notify();
    // Reads openByItself_, so the choice has to be set above first. It is not waited for.
    keepReady(std::nullopt, true);
}
