/*
 * Joins the cards to the application state. Some functions read the state into the inputs a card
 * draws from, and have to be called again after a change; others give a card callbacks that call
 * the state. The state owns the data and does the work, and these functions keep nothing between
 * calls.
 */
#include "screens/card_wiring.h"

#include "app_state/app_state.h"
#include "app_state/diagnostics.h"
#include "views/audio_input_picker.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {
// The picker's change callback. A coroutine of its own, not a lambda's: the picker may be
// replaced while the re-check runs, taking its callback with it.
QCoro::Task<> recheck(QPointer<AppState> state) {
    // The state may be gone by the time the picker reports a change; then there is nothing to
    // check again.
    if (state) {
        auto rechecked = state->recheckReadiness();
        co_await std::move(rechecked);
    }
}
} // namespace

// The picker gets the client of this moment, so a later connection needs a new picker. No parent
// is passed, so the caller has to place it in a layout or otherwise own it.
AudioInputPicker* makeAudioInputPicker(AppState& state) {
    return new AudioInputPicker(state.client(),
                                [state = QPointer<AppState>(&state)] { return recheck(state); });
}

QCoro::Task<> copyDiagnostics(AppState& state) {
    try {
        auto gathered = collectDiagnostics(state);
        const QString report = co_await std::move(gathered);
        // Written only once the whole report is there, so a failed gathering leaves the clipboard
        // as it was.
        QGuiApplication::clipboard()->setText(report);
        state.say(QStringLiteral("Diagnostics copied — paste them into an email to the Tessil "
                                 "team"));
    } catch (...) {
        state.sayError(std::current_exception());
    }
}

// The callbacks hold a plain reference, so the state must outlive every copy of them.
ScheduleCard::Actions scheduleActions(AppState& state) {
    return {
        .save = [&state](QJsonObject document) { return state.saveSchedule(std::move(document)); },
        .load = [&state] { return state.getSchedule(); }};
}

ScheduleCard::Inputs scheduleInputs(const AppState& state) {
    const std::optional<TessilStatus>& status = state.status();
    // Without a status the board does not count as a demo and the time zone is empty.
    return {.demo = status && status->isDemoBoard(),
            .statusTz = status ? status->scheduleTz() : QString(),
            .busy = state.busy()};
}

// Without a status the campus counts as not in production and its slug is empty.
AccountCard::Inputs accountInputs(const AppState& state) {
    const std::optional<TessilStatus>& status = state.status();
    return {.signedIn = state.signedIn(),
            .busy = state.busy(),
            .email = state.authEmail(),
            .seats = state.memberships(),
            .productionCampus = status && status->campusIsProduction(),
            .memberOfCampus = state.memberOfCurrentCampus(),
            .campusSlug = status ? status->campusSlug() : QString()};
}

// Sign-in counts as part of the build when the state has an auth object, whether or not someone is
// signed in.
SettingsSection::Inputs settingsInputs(const AppState& state) {
    return {.status = state.status(),
            .busy = state.busy(),
            .signInBuild = state.auth() != nullptr,
            .devMode = state.devMode(),
            .themeMode = state.themeMode(),
            .ownerEmail = state.ownerEmail(),
            .client = state.client(),
            .openByItself = state.openByItself(),
            .openByItselfProblem = state.openByItselfProblem()};
}
