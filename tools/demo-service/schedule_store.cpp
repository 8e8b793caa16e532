/*
 * Serves the weekly schedule straight from the shared demo state: nothing is cached here, so each
 * read parses the kept JSON again, and a POST answers with what was just stored.
 */
#include "schedule_store.h"

#include "base/clock.h"
#include "demo_state.h"
#include "router.h"
#include "service_log.h"

ScheduleStore::ScheduleStore(DemoState& state, Clock& clock, ServiceLog& log)
    : state_(state), clock_(clock), log_(log) {}

void ScheduleStore::addRoutes(Router& router) {
    router.get("/schedule", [this](const QJsonObject&) { return document(); });
    router.post("/schedule", [this](const QJsonObject& body) {
        // Parsing comes first, so a body that makes fromPosted() throw leaves the kept schedule
        // untouched.
        replace(WeeklySchedule::fromPosted(body, body.value("confirm_long").toBool()));
        return document();
    });
}

WeeklySchedule ScheduleStore::schedule() const {
    return WeeklySchedule::fromKept(state_.object("schedule"));
}

void ScheduleStore::replace(const WeeklySchedule& schedule) {
    state_.set("schedule", schedule.toJson());
    log_.write(QStringLiteral("schedule saved: %1 block(s)").arg(schedule.blockCount()));
}

QJsonObject ScheduleStore::document() const {
    return schedule().document(clock_.now());
}
