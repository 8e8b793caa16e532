/*
 * Brings everything that lets the computer open Tessil unattended in line with openByItself_: the
 * service's host settings, the microphone permission, the desktop's wake times and the hardware
 * wake. keepReady runs these one after the other, and failureOf turns a thrown step into text to
 * log. setOpenByItself changes the choice and then runs the whole sequence.
 */
#include "app_state/app_state.h"

#include "base/errors.h"
#include "platform/desktop_always_on.h"
#include "platform/preference_keys.h"
#include "worker/schedule.h"

namespace {
// The text of the step's failure, or none.
template <class Step> QCoro::Task<std::optional<QString>> failureOf(Step step) {
    // The step is held by value in this coroutine, so what its lambda captured stays alive until
    // the awaited run ends.
    std::optional<QString> failure;
    try {
        auto run = step();
        co_await std::move(run);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    co_return failure;
}
} // namespace

QCoro::Task<> AppState::keepReady(std::optional<QJsonObject> schedule, bool wake) {
    // One client serves all the steps, even if client_ changes during a wait.
    const std::shared_ptr<WorkerClient> client = client_;
    if (!client)
        co_return;
    // No step stops the ones after it.
    const JsonBody choice{{QStringLiteral("open_by_itself"), openByItself_}};
    auto host =
        failureOf([client, choice]() -> QCoro::Task<> { co_await client->setHost(choice); });
    if (const std::optional<QString> failure = co_await std::move(host))
        log_(QStringLiteral("keep ready (host): %1").arg(*failure));
    auto mic = syncMic(true);
    co_await std::move(mic);
    if (const std::shared_ptr<KeepReadyPolicy> alwaysOn = setup_.alwaysOn) {
        std::optional<QString> problem;
        auto apply = failureOf([this, client, alwaysOn, schedule, &problem]() -> QCoro::Task<> {
            // Stopping leaves problem empty, so a problem shown earlier is cleared below.
            if (!openByItself_) {
                auto stop = alwaysOn->stop();
                co_await std::move(stop);
                co_return;
            }
            QJsonObject document;
            // A caller that has just saved a schedule hands it in and spares the request.
            if (schedule) {
                document = *schedule;
            } else {
                auto fetch = client->getSchedule();
                document = co_await std::move(fetch);
            }
            auto keep = alwaysOn->keepReady(wakeTimes(ServiceSchedule::fromJson(document)));
            problem = co_await std::move(keep);
        });
        if (const std::optional<QString> failure = co_await std::move(apply)) {
            log_(QStringLiteral("keep ready: %1").arg(*failure)); // the service's, shown elsewhere
        } else {
            if (problem)
                log_(QStringLiteral("keep ready: %1").arg(*problem));
            // Screens are told only when the text differs. A step that threw never gets here, so
            // the last known problem stays.
            if (problem != openByItselfProblem_) {
                openByItselfProblem_ = problem;
                notify();
            }
        }
    }
    // Needs a known status, so a wake asked for before the first one is skipped, as it is for a
    // demo board.
    if (wake && openByItself_ && status_ && !status_->isDemoBoard()) {
        auto hardware =
            failureOf([client]() -> QCoro::Task<> { co_await client->hardwareWake(true); });
        if (const std::optional<QString> failure = co_await std::move(hardware))
            log_(QStringLiteral("keep ready (wake): %1").arg(*failure));
    }
}

QCoro::Task<> AppState::setOpenByItself(bool value) {
    openByItself_ = value;
    notify();
    _store(PreferenceKeys::openByItself, value);
    co_await keepReady();
}
