/*
 * Works out, each time it is asked, whether the next service can go ahead. Reasons block the armed
 * state, while notices only inform and can be dismissed. Nothing of the verdict is stored: the
 * POST endpoints change the demo state or the checking time, and the next call to document() reads
 * those together with the console, setup, audio and schedule. A fix therefore clears its reason as
 * soon as the underlying value changes.
 */
#include "readiness.h"

#include "audio_inputs.h"
#include "base/clock.h"
#include "console_catalog.h"
#include "console_link.h"
#include "demo_state.h"
#include "request_fields.h"
#include "router.h"
#include "schedule_store.h"
#include "service_log.h"
#include "setup.h"

namespace {
// How long the verdict reads "checking" after a re-check is asked for.
constexpr qint64 checkMs = 1500;
const QString fastFirmware = QStringLiteral("V5.80");

// The "fix" member is left out when there is none to offer, as with the firmware notice.
QJsonObject reason(const QString& code, const QString& text, const QJsonObject& fix = {}) {
    QJsonObject reason{{"code", code}, {"text", text}};
    if (!fix.isEmpty())
        reason.insert("fix", fix);
    return reason;
}

QJsonObject fix(const QString& label, const QString& action) {
    return {{"label", label}, {"action", action}};
}

QJsonObject settingsFix(const QString& label, const QString& action, const QString& pane,
                        const QStringList& steps) {
    // The leading :: is needed because the new variable's name already hides the function here.
    QJsonObject fix = ::fix(label, action);
    fix.insert("url", "x-apple.systempreferences:com.apple.preference.security?" + pane);
    fix.insert("steps", QJsonArray::fromStringList(steps));
    return fix;
}
} // namespace

Readiness::Readiness(DemoState& state, Sources sources, Clock& clock, ServiceLog& log)
    : state_(state), sources_(sources), clock_(clock), log_(log) {}

void Readiness::addRoutes(Router& router) {
    router.post("/readiness", [this](const QJsonObject&) {
        // No checking work starts here; this only sets the time until which document() says
        // "checking". A second request within the 1.5 seconds starts the wait again.
        checkingUntil_ = clock_.now().addMSecs(checkMs);
        return QJsonObject{{"ok", true}, {"state", "checking"}};
    });
    router.post("/notices/dismiss", [this](const QJsonObject& body) {
        const QString code = requiredText(body, "code");
        QJsonArray dismissed = state_.value("dismissed_notices").toArray();
        // Dismissing the same code twice gives the same answer but neither grows the list nor
        // writes the state again. The code isn't compared with the known notices.
        if (!dismissed.contains(code)) {
            dismissed.append(code);
            state_.set("dismissed_notices", dismissed);
        }
        return QJsonObject{{"ok", true}, {"dismissed", code}};
    });
    router.post("/wake/hardware", [this](const QJsonObject& body) {
        return wakeHardware(optionalBool(body, "if_needed").value_or(false));
    });
    router.post("/power/restart", [this](const QJsonObject&) {
        state_.set("power_restart", true);
        log_.write(QStringLiteral("this Mac now starts up by itself after a power cut"));
        return QJsonObject{{"ok", true}};
    });
}

// With no service blocks it reports an error and stores nothing. Otherwise the flag is written
// unless the caller said if_needed and it was set already. So with the flag set, if_needed true
// gives "changed": false, while if_needed false writes it again and gives "changed": true.
QJsonObject Readiness::wakeHardware(bool ifNeeded) {
    const int blocks = sources_.schedule.schedule().blockCount();
    if (blocks == 0)
        return {{"ok", false}, {"error", "There are no service times to wake for yet."}};
    const bool wasSet = state_.value("hardware_wake").toBool();
    if (!(ifNeeded && wasSet)) {
        state_.set("hardware_wake", true);
        log_.write(QStringLiteral("hardware wake set for %1 service time(s)").arg(blocks));
    }
    return {{"ok", true}, {"changed", !(ifNeeded && wasSet)}};
}

std::optional<QJsonObject> Readiness::document() const {
    if (sources_.console.isDemoBoard())
        return std::nullopt;
    const QJsonArray reasons = this->reasons();
    // The time is invalid until the first re-check, hence the test before comparing. A console
    // that is still connecting counts as checking too, however long it takes.
    const bool checking = (checkingUntil_.isValid() && clock_.now() < checkingUntil_) ||
                          sources_.console.state() == "connecting";
    // Checking outranks the other two states, but the reasons found so far are still sent with it.
    // Notices have no part in the choice: a document with notices and no reasons is "armed".
    QJsonObject document{{"state", checking            ? "checking"
                                   : reasons.isEmpty() ? "armed"
                                                       : "not_armed"},
                         {"reasons", reasons},
                         {"notices", notices()}};
    if (const auto next = sources_.schedule.schedule().nextBlock(clock_.now()))
        document.insert("next_block", *next);
    // Sent only when there is an input to listen to and the current terms are accepted; lacking
    // either also adds a reason below.
    const QString device = sources_.audio.listeningDevice();
    if (!device.isEmpty() && sources_.setup.termsCurrent())
        document.insert("listening", QStringLiteral("Listens to %1 during services").arg(device));
    return document;
}

// The tests don't depend on one another's outcome, so several reasons can appear at once, in the
// order written here.
QJsonArray Readiness::reasons() const {
    QJsonArray reasons;
    const ConsoleLink& console = sources_.console;
    // A console that is "connecting" adds no reason here, as document() reports that as checking.
    if (console.state() == "reconnecting") {
        QJsonObject choose = fix("Choose a board", "choose_board");
        QJsonArray choices;
        for (const QJsonObject& choice : sources_.catalog.boardChoices())
            choices.append(choice);
        choose.insert("choices", choices);
        reasons.append(reason("console",
                              QStringLiteral("Tessil can't reach the console at %1. Check that it "
                                             "is on and on this computer's network.")
                                  .arg(console.console().value("ip").toString()),
                              choose));
    }
    if (!sources_.setup.termsCurrent())
        reasons.append(reason("terms",
                              "New terms are waiting. Tessil won't take in audio from the board "
                              "until they're accepted.",
                              fix("Review the terms", "terms")));
    if (sources_.audio.listeningDevice().isEmpty())
        reasons.append(reason("audio_input",
                              "Tessil can't hear the board: the console's USB audio isn't on this "
                              "Mac. Plug it in, or choose the input that carries the board.",
                              fix("Choose input", "audio_input")));
    const QJsonObject host = sources_.setup.host();
    // Anything but "granted" counts, so a host that hasn't reported the permission yet, which
    // reads as an empty text, blocks arming.
    if (host.value("mic_permission").toString() != "granted")
        reasons.append(reason("mic_permission", "Tessil isn't allowed to listen on this Mac yet.",
                              settingsFix("Allow listening", "mic_permission", "Privacy_Microphone",
                                          {"In System Settings → Privacy & Security → "
                                           "Microphone, turn on Tessil."})));
    const WeeklySchedule schedule = sources_.schedule.schedule();
    if (!schedule.hasService())
        reasons.append(reason("schedule",
                              "No service times yet, so Tessil doesn't know when to get ready.",
                              fix("Add service times", "schedule")));
    // Only an explicit false counts. A missing value adds no reason, unlike the microphone
    // permission above.
    if (host.value("open_by_itself") == QJsonValue(false))
        reasons.append(reason("open_by_itself", "Tessil won't open by itself before services.",
                              fix("Turn it on", "open_by_itself")));
    // Asked only when there are blocks, because wakeHardware() turns the fix down without them.
    if (schedule.blockCount() > 0 && !state_.value("hardware_wake").toBool())
        reasons.append(reason("hardware_wake", "This Mac may be asleep when the service starts.",
                              fix("Set wake times", "hardware_wake")));
    // A flag that was never stored reads as false, so this reason stands until /power/restart is
    // called.
    if (!state_.value("power_restart").toBool())
        reasons.append(reason("power_restart",
                              "After a power cut this Mac stays off until someone presses its "
                              "power button.",
                              fix("Start up by itself", "power_restart")));
    return reasons;
}

QJsonArray Readiness::notices() const {
    QJsonArray notices;
    // Added whatever the console's state, so it shows until it is dismissed.
    notices.append(reason("local_network",
                          "If the console stops answering, check that Tessil may use the local "
                          "network.",
                          settingsFix("Open Settings", "open_settings", "Privacy_LocalNetwork",
                                      {"Under Local Network, turn on Tessil."})));
    const QJsonObject console = sources_.console.console();
    const QString firmware = console.value("firmware").toString();
    if (console.value("family") == QJsonValue("yamaha-rcp") && firmware < fastFirmware)
        notices.append(reason("firmware",
                              QStringLiteral("This %1 runs firmware %2; %3 or later answers "
                                             "Tessil faster.")
                                  .arg(console.value("model").toString(), firmware, fastFirmware)));
    // Filtering comes last and goes by code, so a dismissed notice stays hidden even if its text
    // changes, for example with another console model. Reasons don't pass through here and can't
    // be dismissed.
    const QJsonArray dismissed = state_.value("dismissed_notices").toArray();
    QJsonArray shown;
    for (const QJsonValue& notice : notices)
        if (!dismissed.contains(notice["code"]))
            shown.append(notice);
    return shown;
}
