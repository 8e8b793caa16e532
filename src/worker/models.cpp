/*
 * Turns the service's JSON status document into typed answers, worked out from the stored object
 * on each call with nothing cached. Getters for nested values go through section() or config(), so
 * an absent part reads as an empty object and its members take their defaults. Some answers build
 * on others: armed() on mode(), and isDemoBoard() and consoleLabel() on consoleKind(), so changing
 * a default in the lower one changes those above it.
 */
#include "worker/models.h"

#include "base/json_read.h"

#include <algorithm>
#include <cmath>
#include <limits>

QJsonObject TessilStatus::section(const QString& key) const {
    return jsonObject(doc_, key).value_or(QJsonObject());
}

QString TessilStatus::state() const {
    return jsonText(doc_, "state", QStringLiteral("unknown"));
}

bool TessilStatus::ready() const {
    return state() == QLatin1String("ready");
}

bool TessilStatus::needsSetup() const {
    return isTrue(doc_, "needs_setup");
}

QString TessilStatus::version() const {
    return jsonText(doc_, "version");
}

bool TessilStatus::termsCurrent() const {
    // Only a literal false counts as outdated terms; a missing member, null or 0 still reads as
    // current.
    return doc_.value(QLatin1String("terms_current")) != QJsonValue(false);
}

QString TessilStatus::terms() const {
    return jsonText(doc_, "terms");
}

int TessilStatus::termsVersion() const {
    // The fraction is dropped, so 3.9 gives 3. The range is checked while the value is still a
    // double, because converting one that doesn't fit to int is undefined: 3000000000 gives 0.
    const double version = std::trunc(jsonNumber(doc_, "terms_version").value_or(0));
    // A number no int can hold is no version at all.
    const bool fits =
        version >= std::numeric_limits<int>::min() && version <= std::numeric_limits<int>::max();
    return fits ? int(version) : 0;
}

QString TessilStatus::updateChannel() const {
    return jsonText(doc_, "update_channel");
}

QJsonObject TessilStatus::config() const {
    return section("config");
}

// Unlike section(), the optional getters let a caller tell an absent object from an empty one.
std::optional<QJsonObject> TessilStatus::console() const {
    return jsonObject(doc_, "console");
}

std::optional<QJsonObject> TessilStatus::arming() const {
    return jsonObject(doc_, "arming");
}

std::optional<QJsonObject> TessilStatus::cloud() const {
    return jsonObject(doc_, "cloud");
}

std::optional<QJsonObject> TessilStatus::capture() const {
    return jsonObject(doc_, "capture");
}

std::optional<QJsonObject> TessilStatus::ratingOffer() const {
    return jsonObject(doc_, "rating_offer");
}

QJsonObject TessilStatus::schedule() const {
    return section("schedule");
}

std::optional<Readiness> TessilStatus::readiness() const {
    if (auto doc = jsonObject(doc_, "readiness"))
        return Readiness(std::move(*doc));
    return std::nullopt;
}

QString TessilStatus::mode() const {
    // Without an arming section the mode is ADVISORY, so armed() is false by default.
    return jsonText(section("arming"), "mode", QStringLiteral("ADVISORY"));
}

bool TessilStatus::armed() const {
    return mode() == QLatin1String("APPLY");
}

bool TessilStatus::canApply() const {
    return isTrue(section("arming"), "can_apply");
}

double TessilStatus::applyRemainingS() const {
    return jsonNumber(section("arming"), "apply_remaining_s").value_or(0);
}

int TessilStatus::applyTtlMinutes() const {
    const double seconds = jsonNumber(config(), "apply_ttl_s").value_or(900);
    // Clamping comes first so that the rounded minutes fit an int. The default 900 s gives 15, 90
    // s gives 2, 29 s gives 0, and 100000 s is held to 86400 and gives 1440.
    return int(std::lround(std::clamp(seconds, 0.0, longestControlS) / 60));
}

bool TessilStatus::cloudAlive() const {
    return isTrue(section("cloud"), "alive");
}

std::optional<QDateTime> TessilStatus::onlineSince() const {
    const auto seconds = jsonNumber(section("cloud"), "online_since");
    // Only times from 1970 to the year 9999 are times at all.
    constexpr double latest = 253'402'300'799;
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // The bound also keeps the multiplication by 1000 below well within 64 bits.
    if (!seconds || !(*seconds >= 0 && *seconds <= latest))
        return std::nullopt;
    // Fractions of a second survive to the millisecond: 1.5 becomes 1500 ms after the epoch, shown
    // in local time.
    return QDateTime::fromMSecsSinceEpoch(std::llround(*seconds * 1000), Qt::LocalTime);
}

bool TessilStatus::captureActive() const {
    return isTrue(section("capture"), "active");
}

bool TessilStatus::cloudConfigured() const {
    return isTrue(config(), "cloud");
}

QString TessilStatus::alertEmail() const {
    return asText(config(), "alert_email");
}

QString TessilStatus::operatorName() const {
    return asText(config(), "operator");
}

QString TessilStatus::campusSlug() const {
    return asText(config(), "campus_slug");
}

bool TessilStatus::campusIsProduction() const {
    return isTrue(config(), "campus_is_production");
}

QString TessilStatus::termsUrl() const {
    return asText(config(), "terms_url");
}

QString RoomInfo::roomName() const {
    return jsonText(doc_, "room_name").trimmed();
}

bool RoomInfo::covered() const {
    return isTrue(doc_, "covered");
}

std::optional<RoomInfo::ConsoleChange> RoomInfo::consoleChanged() const {
    const std::optional<QJsonObject> change = jsonObject(doc_, "console_changed");
    if (!change)
        return std::nullopt;
    // Either side may be missing on its own, so a reported change doesn't promise that both
    // consoles are named.
    return ConsoleChange{stringMember(*change, "seen"), stringMember(*change, "known")};
}

RoomInfo TessilStatus::room() const {
    // The room sits inside config, not at the top level. The result holds its own JSON object, so
    // it stays usable after this status is gone.
    return RoomInfo(jsonObject(config(), "room").value_or(QJsonObject()));
}

QString TessilStatus::scheduleTz() const {
    return asText(schedule(), "tz");
}

QString TessilStatus::consoleFamily() const {
    return asText(section("console"), "family");
}

bool TessilStatus::calvioBoard() const {
    const QString family = consoleFamily();
    // An unnamed family counts as x32, so a status without a console section answers true.
    return family.isEmpty() || family == QLatin1String("x32");
}

QString TessilStatus::consoleKind() const {
    // The console section's own word comes first; the configured one stands in when that is
    // absent, so a kind can be known before any board is reported.
    return asText(section("console"), "console", asText(config(), "console"));
}

bool TessilStatus::isDemoBoard() const {
    const QString kind = consoleKind();
    // An empty kind, where neither the console section nor the config names one, counts as the
    // demo board.
    return kind.isEmpty() || kind == QLatin1String("sim") || kind == QLatin1String("sim-yamaha");
}

QString TessilStatus::consoleLabel() const {
    const QString kind = consoleKind();
    if (kind.isEmpty() || kind == QLatin1String("sim"))
        return QStringLiteral("Demo board");
    // The kind may have come from config alone, so the console object can still be missing here.
    // An "ip:" kind is then worded generally instead of showing its address, and another
    // identifier is shown as it is.
    const auto board = console();
    if (!board)
        return kind.startsWith(QLatin1String("ip:")) ? QStringLiteral("Board connected") : kind;
    const QString model = asText(*board, "model");
    const QString ip = asText(*board, "ip");
    // A loopback address only points back to this computer, so it is left out of the label.
    const bool showIp =
        !ip.isEmpty() && ip != QLatin1String("127.0.0.1") && ip != QLatin1String("localhost");
    const QString suffix = showIp ? QStringLiteral(" · ") + ip : QString();
    // The model and the address are independent: with no model but a shown address, the label is
    // "Board connected" followed by the dot and that address.
    return (model.isEmpty() ? QStringLiteral("Board connected") : model) + suffix;
}
