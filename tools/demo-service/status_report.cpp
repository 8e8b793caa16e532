/*
 * Assembles the answers to GET /status and GET /diagnostics from the other parts of the service,
 * and records the rating. Both reports are built afresh for each request; the start time is taken
 * once, and serves as the time the cloud link came up and the rating was asked for. Some members
 * are left out when there is nothing to report, so a client must test for them.
 */
#include "status_report.h"

#include "audio_inputs.h"
#include "base/clock.h"
#include "console_link.h"
#include "control_mode.h"
#include "demo_state.h"
#include "people.h"
#include "readiness.h"
#include "request_fields.h"
#include "router.h"
#include "schedule_store.h"
#include "service_log.h"
#include "settings_store.h"
#include "setup.h"

#include <QJsonArray>
#include <QSysInfo>

namespace {
constexpr double maxStepDb = 3.0;
}

StatusReport::StatusReport(DemoState& state, Sources sources, const Clock& clock,
                           const ServiceLog& log)
    : state_(state), sources_(sources), log_(log), startedAt_(clock.now()) {}

void StatusReport::addRoutes(Router& router) {
    router.get("/status", [this](const QJsonObject&) { return status(); });
    router.get("/diagnostics", [this](const QJsonObject&) { return diagnostics(); });
    router.post("/rating", [this](const QJsonObject& body) {
        // An absent member is refused, while null is an answer: it is passed on as null, which
        // isn't the undefined that status() looks for before it offers a rating.
        if (!body.contains("rating"))
            throw BadRequest("\"rating\" is missing: a number from 1 to 5, or null");
        const auto rating = optionalInt(body, "rating", 1, 5);
        state_.set("rating", rating ? QJsonValue(*rating) : QJsonValue(QJsonValue::Null));
        return QJsonObject{{"ok", true}};
    });
}

QJsonObject StatusReport::status() const {
    const Setup& setup = sources_.setup;
    // Taken once and shared with capture(), so that "in_window" is judged at the same moment in
    // both parts of the reply.
    const QJsonObject schedule = sources_.schedule.document();
    // "online_since" is in seconds with a fraction: 1500 ms since the epoch gives 1.5.
    QJsonObject status{
        {"version", serviceVersion},
        {"state", sources_.console.state()},
        {"needs_setup", setup.needsSetup()},
        {"terms", setup.termsText()},
        {"terms_version", setup.termsVersion()},
        {"terms_current", setup.termsCurrent()},
        {"config", config()},
        {"console", sources_.console.console()},
        {"arming", sources_.controlMode.arming()},
        {"cloud",
         QJsonObject{{"alive", true}, {"online_since", startedAt_.toMSecsSinceEpoch() / 1000.0}}},
        {"capture", capture(schedule)},
        {"schedule", schedule},
    };
    if (const auto readiness = sources_.readiness.document())
        status.insert("readiness", *readiness);
    // The offer appears after setup and goes once a rating is kept. "asked_at" is the start of the
    // service, so it doesn't move between polls.
    if (!setup.needsSetup() && state_.value("rating").isUndefined())
        status.insert(
            "rating_offer",
            QJsonObject{{"scale", 5}, {"asked_at", startedAt_.toUTC().toString(Qt::ISODate)}});
    return status;
}

QJsonObject StatusReport::config() const {
    const QJsonObject campus = sources_.setup.campus();
    const QJsonObject host = sources_.setup.host();
    const QJsonObject settings = sources_.settings.settings();
    QJsonObject config{{"console", sources_.console.kind()},
                       {"apply_ttl_s", sources_.controlMode.ttlS()},
                       {"max_step_db", maxStepDb},
                       {"cloud", true},
                       {"alert_email", host.value("alert_email").toString()},
                       {"operator", settings.value("operator")},
                       {"ref_mic_channel", settings.value("ref_mic_channel")},
                       {"cal_file_path", settings.value("cal_file_path")},
                       {"campus_is_production", false},
                       {"room", sources_.people.room()}};
    // Absent until the host has posted it, so a client can tell "not known" from false.
    if (host.contains("open_by_itself"))
        config.insert("open_by_itself", host.value("open_by_itself"));
    return merged(config, campus);
}

QJsonObject StatusReport::capture(const QJsonObject& schedule) const {
    const QString device = sources_.audio.listeningDevice();
    // All five conditions must hold, so on the demo board capture is inactive whatever the
    // schedule says. The device is named just while capture is active.
    const bool active = !sources_.console.isDemoBoard() && schedule.value("in_window").toBool() &&
                        !device.isEmpty() && sources_.setup.termsCurrent() &&
                        sources_.console.state() == "ready";
    QJsonObject capture{{"active", active}};
    if (active)
        capture.insert("device", device);
    return capture;
}

QJsonObject StatusReport::diagnostics() const {
    const QJsonObject host = sources_.setup.host();
    // Until the host has posted them, the microphone permission reads "unknown" and the restart
    // count 0; "local_network" is a fixed text.
    QJsonObject diagnostics{
        {"version", serviceVersion},
        {"macos", QSysInfo::prettyProductName()},
        {"chip", QSysInfo::currentCpuArchitecture()},
        {"permissions",
         QJsonObject{{"microphone", host.value("mic_permission").toString("unknown")},
                     {"local_network", "granted"}}},
        {"audio_devices", sources_.audio.devices()},
        {"worker_restarts", host.value("worker_restarts").toInt()},
        {"log_tail", QJsonArray::fromStringList(log_.tail())},
    };
    if (host.contains("last_worker_error"))
        diagnostics.insert("last_worker_error", host.value("last_worker_error"));
    if (const auto readiness = sources_.readiness.document())
        diagnostics.insert("readiness", *readiness);
    return diagnostics;
}
