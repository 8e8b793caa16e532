/*
 * Carries the service from a first run to a configured church and tracks which terms were
 * accepted. bootstrap() checks the request, then chooses the console, stores the schedule, terms
 * and campus, and mints a connection; setUpDemoChurch() feeds it a ready-made request. The
 * accepted terms, the campus and what the host reports live in the demo state, and the query
 * methods read them from there on each call.
 */
#include "setup.h"

#include "connections.h"
#include "console_link.h"
#include "demo_state.h"
#include "request_fields.h"
#include "router.h"
#include "schedule_store.h"
#include "service_log.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {
constexpr int baseTermsVersion = 3;

// Runs of anything but a-z and 0-9 become one hyphen, and hyphens at the ends go: "St. Mary's
// Church!" gives "st-mary-s-church". Accented letters count as separators too, and a name without
// a-z or digits gives an empty slug.
QString slugOf(const QString& name) {
    static const QRegularExpression separators("[^a-z0-9]+");
    QString slug = name.toLower().replace(separators, "-");
    while (slug.startsWith('-'))
        slug.remove(0, 1);
    while (slug.endsWith('-'))
        slug.chop(1);
    return slug;
}
} // namespace

// The current version is 3, or 4 with termsBump, which makes a kept acceptance of 3 stale.
Setup::Setup(DemoState& state, ConsoleLink& console, ScheduleStore& schedule,
             Connections& connections, ServiceLog& log, bool termsBump)
    : state_(state), console_(console), schedule_(schedule), connections_(connections), log_(log),
      termsVersion_(baseTermsVersion + (termsBump ? 1 : 0)) {}

void Setup::addRoutes(Router& router) {
    router.post("/bootstrap", [this](const QJsonObject& body) { return bootstrap(body); });
    router.post("/terms/accept", [this](const QJsonObject& body) {
        const auto version = optionalInt(body, "version", 0, 1000000);
        if (!version)
            throw BadRequest("\"version\" is missing");
        // The match must be exact, so agreeing to an older text doesn't count for the current one.
        if (*version != termsVersion_)
            throw BadRequest(QStringLiteral("version %1 isn't the current terms (version %2)")
                                 .arg(*version)
                                 .arg(termsVersion_));
        state_.set("terms_accepted", termsVersion_);
        log_.write(QStringLiteral("terms version %1 accepted").arg(termsVersion_));
        return QJsonObject{{"ok", true}, {"terms_version", termsVersion_}, {"terms_current", true}};
    });
    router.post("/host", [this](const QJsonObject& body) {
        QJsonObject host = this->host();
        QStringList told;
        // Tests whether the member was posted, not what it holds, so false, 0 and empty text are
        // kept too. Members that weren't posted keep their earlier value.
        auto keep = [&](const QString& key, const auto& value) {
            if (value) {
                host.insert(key, *value);
                told.append(key);
            }
        };
        keep("open_by_itself", optionalBool(body, "open_by_itself"));
        keep("mic_permission", optionalText(body, "mic_permission"));
        auto alertEmail = optionalText(body, "alert_email");
        if (alertEmail)
            alertEmail = alertEmail->trimmed();
        keep("alert_email", alertEmail);
        keep("worker_restarts", optionalInt(body, "worker_restarts", 0, 1000000));
        keep("last_worker_error", optionalText(body, "last_worker_error"));
        // Reached after the fields have been read, so a throw above keeps the earlier host object
        // whole.
        state_.set("host", host);
        log_.write(QStringLiteral("host told: %1").arg(told.join(", ")));
        return QJsonObject{{"ok", true}, {"audio_enabled", termsCurrent()}, {"host", host}};
    });
}

QJsonObject Setup::bootstrap(const QJsonObject& body) {
    const QString campusName = requiredText(body, "campus_name").trimmed();
    if (campusName.isEmpty())
        throw BadRequest("\"campus_name\" is empty");
    // Leaving accept_terms out counts as a no.
    if (!optionalBool(body, "accept_terms").value_or(false))
        throw Refused("Accept the beta terms to set up Tessil.");
    const QString consoleKind = requiredText(body, "console").trimmed();
    const QJsonValue postedValue = body.value("schedule");
    // Left out and null both mean no schedule, and toObject() then gives an empty object; an array
    // or a text is refused.
    if (!postedValue.isUndefined() && !postedValue.isNull() && !postedValue.isObject())
        throw BadRequest("\"schedule\" must be a schedule document");
    const QJsonObject posted = postedValue.toObject();
    // Without "blocks" the parsed schedule is dropped and the kept one stays.
    const bool hasSchedule = posted.contains("blocks");
    // The true stands where POST /schedule passes the body's confirm_long.
    const WeeklySchedule schedule = WeeklySchedule::fromPosted(posted, true);
    const QString deviceName =
        optionalText(body, "device_name").value_or(campusName + " console").trimmed();
    const QString connectionName =
        optionalText(body, "connection_name").value_or("My AI").trimmed();
    const bool apply = optionalBool(body, "apply").value_or(false);

    // The first change. If choose() throws, this method has not yet written the schedule, terms or
    // campus, so the call must stay ahead of those writes.
    console_.choose(consoleKind);
    if (hasSchedule)
        schedule_.replace(schedule);
    state_.set("terms_accepted", termsVersion_);
    const QJsonObject campus{{"campus_name", campusName},
                             {"campus_slug", slugOf(campusName)},
                             {"device_name", deviceName}};
    state_.set("setup", campus);
    const QJsonObject connection = connections_.mint(
        connectionName.isEmpty() ? QStringLiteral("My AI") : connectionName, apply);
    log_.write(QStringLiteral("set up for %1 on %2").arg(campusName, consoleKind));
    return {{"ok", true},
            {"campus", campus},
            {"console", console_.console()},
            {"connection", connection}};
}

// Takes the same path as a posted request, so it also accepts the terms and mints a connection,
// here with the fallback name "My AI" and apply false.
void Setup::setUpDemoChurch() {
    const QJsonObject sunday{
        {"day", "sun"}, {"start", "09:00"}, {"end", "12:00"}, {"label", "Service"}};
    bootstrap({{"campus_name", "Grace Demo Church"},
               {"console", "sim"},
               {"accept_terms", true},
               {"schedule", QJsonObject{{"blocks", QJsonArray{sunday}}}}});
}

// Setup counts as done once bootstrap() has stored the campus object.
bool Setup::needsSetup() const {
    return !state_.value("setup").isObject();
}

QJsonObject Setup::campus() const {
    return state_.object("setup");
}

// Without a kept acceptance toInt() gives 0, which isn't current. Using >= means that 4, accepted
// under termsBump, still counts when the service runs again with version 3.
bool Setup::termsCurrent() const {
    return state_.value("terms_accepted").toInt() >= termsVersion_;
}

QJsonObject Setup::host() const {
    return state_.object("host");
}

QString Setup::termsText() const {
    QString text =
        QStringLiteral(
            "Tessil beta terms (version %1)\n\n"
            "1. Tessil is beta software. It lets an AI assistant that you connect read your mixing "
            "console, and, only while an operator has switched on Control Mode, make small, "
            "eased-in changes to head-amp gain, faders and mutes. Every change is logged.\n\n"
            "2. You stay in charge of the sound. Keep an operator at the desk during services, and "
            "switch back to Safe Mode whenever you want changes to stop.\n\n"
            "3. Tessil listens to the board's audio during scheduled services to judge readiness "
            "and levels. Audio is processed on this computer and is not recorded.\n\n"
            "4. Connector links are keys to your console. Share them only with the people and AI "
            "assistants you trust, and revoke any link you no longer use.\n\n"
            "5. The beta may change or end at any time; we will ask you to accept new terms when "
            "they change.")
            .arg(termsVersion_);
    if (termsVersion_ > baseTermsVersion)
        text += QStringLiteral(
            "\n\n6. New in this version: warning e-mails go to the address you choose in "
            "Tessil, or to the church owner when none is set.");
    return text;
}
