/*
 * Answers requests about people and computers from fixed tables, combined with the little that can
 * change: who holds control, kept in the demo state, and this computer's name, taken from the
 * setup. Lists are built afresh for each request, so a handover shows in the next one, and times
 * are worked out backwards from the clock.
 */
#include "people.h"

#include "base/clock.h"
#include "demo_state.h"
#include "http_message.h"
#include "request_fields.h"
#include "router.h"
#include "service_log.h"
#include "setup.h"

namespace {
// Counts as the controller until the state holds another id.
const QString owner = QStringLiteral("u_ruth");
const QString roomName = QStringLiteral("Sanctuary");

struct Person {
    const char* id;
    const char* name;
    const char* email; // empty: none on file
    const char* role;
    int lastUsedMinutesAgo; // negative: no AI connected
    bool canControl;
};

const Person people[] = {
    {"u_ruth", "Ruth Olsen", "ruth.olsen@example.org", "owner", 25, true},
    {"u_marcus", "Marcus Lee", "marcus.lee@example.org", "admin", 3 * 24 * 60, true},
    {"u_dana", "Dana Whitfield", "dana.w@example.org", "member", -1, true},
    {"u_sam", "Sam Ortiz", "", "member", -1, false},
};
} // namespace

People::People(DemoState& state, const Setup& setup, Clock& clock, ServiceLog& log)
    : state_(state), setup_(setup), clock_(clock), log_(log) {}

void People::addRoutes(Router& router) {
    router.get("/users", [this](const QJsonObject&) { return QJsonObject{{"users", users()}}; });
    router.post("/users/controller", [this](const QJsonObject& body) {
        return handControl(requiredText(body, "user_id"));
    });
    router.get("/computers", [this](const QJsonObject&) {
        return QJsonObject{{"computers", computers()}};
    });
}

QJsonObject People::room() const {
    return {{"room_name", roomName}, {"covered", false}};
}

// Turns an age into a UTC time in ISO form: 25 minutes becomes -1500 seconds added to now. The
// cast widens the number before it is multiplied.
QString People::ago(int minutes) const {
    return clock_.now().addSecs(-60 * qint64(minutes)).toUTC().toString(Qt::ISODate);
}

QJsonArray People::users() const {
    const QString controller = state_.value("controller").toString(owner);
    QJsonArray list;
    for (const Person& person : people) {
        QJsonObject user{{"user_id", person.id},
                         {"name", person.name},
                         {"role", person.role},
                         {"ai_connected", person.lastUsedMinutesAgo >= 0},
                         {"controller", controller == person.id},
                         {"can_control", person.canControl}};
        // The field is a C string, so an empty one starts with its terminator, and the member is
        // then left out rather than sent empty.
        if (*person.email)
            user.insert("email", person.email);
        // Zero would count as connected and used just now; only a negative age leaves the time
        // out.
        if (person.lastUsedMinutesAgo >= 0)
            user.insert("last_used_at", ago(person.lastUsedMinutesAgo));
        list.append(user);
    }
    return list;
}

// Checks that the person exists, then that they may have control, and only then stores the change,
// so a refused request leaves the controller as it was. An unknown id gives 404 and a known person
// without the right gives a refusal. Naming the present controller is accepted and saved again.
QJsonObject People::handControl(const QString& userId) {
    for (const Person& person : people) {
        if (userId != person.id)
            continue;
        if (!person.canControl)
            throw Refused(QStringLiteral("%1 can't be given control.").arg(person.name));
        state_.set("controller", userId);
        log_.write(QStringLiteral("control handed to %1").arg(userId));
        return {{"ok", true}, {"controller", userId}};
    }
    throw BadRequest(QStringLiteral("no one with user id %1").arg(userId), 404);
}

// Only the first entry follows the setup, with a default name until a device name is there. Ages
// are in minutes, so 3 * 60 puts the second computer three hours back on every request.
QJsonArray People::computers() const {
    const QString thisName =
        setup_.campus().value("device_name").toString(QStringLiteral("Sound desk Mac"));
    return {
        QJsonObject{{"device_id", "dev_this"},
                    {"computer_name", thisName},
                    {"room_name", roomName},
                    {"this_computer", true},
                    {"last_seen_at", ago(0)},
                    {"recorder", "tessil"}},
        QJsonObject{{"device_id", "dev_youth"},
                    {"computer_name", "Youth room iMac"},
                    {"room_name", "Youth room"},
                    {"this_computer", false},
                    {"last_seen_at", ago(3 * 60)},
                    {"recorder", "tessil"}},
        QJsonObject{{"device_id", "dev_stream"},
                    {"computer_name", "Streaming PC"},
                    {"room_name", roomName},
                    {"this_computer", false},
                    {"last_seen_at", ago(2 * 24 * 60)},
                    {"recorder", "calvio"}},
    };
}
