/*
 * Switches between Safe Mode and Control Mode, with the running expiry timer itself serving as the
 * flag for being armed. Arming checks setup and the console, then notes who asked, the end time
 * and the timer. The timer and /disarm both finish through end, which clears the timer and the end
 * time together.
 */
#include "control_mode.h"

#include "console_link.h"
#include "request_fields.h"
#include "router.h"
#include "service_log.h"
#include "setup.h"

ControlMode::ControlMode(const ConsoleLink& console, const Setup& setup, Clock& clock,
                         ServiceLog& log, int ttlS)
    : console_(console), setup_(setup), clock_(clock), log_(log), ttlS_(ttlS) {}

void ControlMode::addRoutes(Router& router) {
    router.post("/arm", [this](const QJsonObject& body) { return arm(body); });
    router.post("/disarm", [this](const QJsonObject&) {
        if (armed())
            end(QStringLiteral("Back to Safe Mode"));
        return QJsonObject{{"ok", true}, {"arming", arming()}};
    });
}

bool ControlMode::canApply() const {
    return !setup_.needsSetup() && console_.state() == "ready";
}

QJsonObject ControlMode::arming() const {
    QJsonObject arming{{"mode", armed() ? "APPLY" : "ADVISORY"},
                       {"can_apply", canApply()},
                       {"apply_ttl_s", ttlS_}};
    // Never negative, even if the end time has passed before the timer's callback runs.
    const qint64 leftMs = armed() ? std::max<qint64>(0, clock_.now().msecsTo(until_)) : 0;
    // Rounds up to whole seconds, so 1 ms left still shows 1 and 59001 ms shows 60.
    arming.insert("apply_remaining_s", (leftMs + 999) / 1000);
    if (armed())
        arming.insert("armed_by", by_);
    return arming;
}

QJsonObject ControlMode::arm(const QJsonObject& body) {
    // canApply covers setup too, so this test comes first to give unfinished setup its own
    // message.
    if (setup_.needsSetup())
        throw Refused("Finish setting up Tessil first.");
    if (!canApply())
        throw Refused("The console isn't connected, so Control Mode can't start.");
    by_ = optionalText(body, "by").value_or(QStringLiteral("unknown"));
    // Arming again while armed moves the end time and replaces the timer, which gives the full
    // time anew.
    until_ = clock_.now().addSecs(ttlS_);
    expiry_ = clock_.start(milliseconds(qint64(ttlS_) * 1000),
                           [this] { end(QStringLiteral("Control Mode ended by itself")); });
    log_.write(QStringLiteral("Control Mode on for %1 s (asked by %2)").arg(ttlS_).arg(by_));
    return {{"ok", true}, {"arming", arming()}};
}

void ControlMode::end(const QString& why) {
    // armed() looks at this timer, so emptying it is what returns the mode to ADVISORY.
    expiry_ = Timer();
    until_ = QDateTime();
    log_.write(why);
}
