/*
 * Keeps one campus's owner, seats, AI connections and join requests in memory and answers the seat
 * actions on them. act() picks the handler by the action's name and passes on the caller's
 * address, by which connections and requests are matched to their owner. A seat comes from
 * claiming the campus or from an approved join request, and connect() demands one. Refusals are
 * thrown from any depth as a Refusal, so a handler that returns has succeeded.
 */
#include "cloud_seats.h"

#include "base/clock.h"

#include <QJsonArray>
#include <QRandomGenerator>

namespace {
const QString campusId = QStringLiteral("campus-1");

Refusal seatRefusal(int status, const QString& error, const QString& message) {
    return Refusal{status, {{"error", error}, {"message", message}}};
}

// Each space becomes its own hyphen: "Grace Chapel" gives "grace-chapel".
QString slugOf(const QString& name) {
    return name.toLower().replace(' ', '-');
}

// A missing key or a value that is not a string reads as empty text, which the callers then refuse
// or fail to find.
QString text(const QJsonObject& body, const char* key) {
    return body.value(QLatin1String(key)).toString().trimmed();
}
} // namespace

CloudSeats::CloudSeats(QString church, Clock& clock, bool everyoneOnTeam)
    : church_(std::move(church)), clock_(clock), everyoneOnTeam_(everyoneOnTeam) {}

Reply CloudSeats::act(const QString& action, const QString& address, const QJsonObject& body) {
    if (action == QLatin1String("list"))
        return list(address);
    if (action == QLatin1String("list_memberships")) {
        const QJsonObject membership = membershipOf(address);
        return Reply{200,
                     QJsonObject{{"memberships",
                                  membership.isEmpty() ? QJsonArray() : QJsonArray{membership}}}};
    }
    if (action == QLatin1String("claim_campus"))
        return claimCampus(address, body);
    if (action == QLatin1String("revoke"))
        return revoke(address, body);
    if (action == QLatin1String("connect"))
        return connect(address, body);
    if (action == QLatin1String("join_request"))
        return joinRequest(address, body);
    if (action == QLatin1String("join_status"))
        return Reply{200, joinOf(address, body).record};
    if (action == QLatin1String("join_cancel")) {
        // A reference into the stored requests, so the new status is kept. A request that is
        // already decided or cancelled comes back unchanged, which makes repeating the call
        // harmless.
        Join& join = joinOf(address, body);
        if (join.record.value("status") == QLatin1String("pending"))
            join.record["status"] = "cancelled";
        return Reply{200, join.record};
    }
    throw seatRefusal(404, "unknown_action", QStringLiteral("No seat action \"%1\".").arg(action));
}

// An empty object means no membership, and act() turns that into an empty list. With
// everyoneOnTeam_ set, any address gets a membership, but "seat_active" still depends on having a
// seat.
QJsonObject CloudSeats::membershipOf(const QString& address) const {
    if (owner_ != address && !seats_.contains(address) && !everyoneOnTeam_)
        return {};
    return {{"campus_id", campusId},
            {"campus_slug", slugOf(church_)},
            {"campus_name", church_},
            {"seat_active", hasSeat(address)},
            {"role", owner_ == address ? "owner" : "member"}};
}

// Gives the request's id, which is its key. joinRequest() hands back a pending request instead of
// adding a second, so there is at most one per address.
std::optional<QString> CloudSeats::pendingRequestOf(const QString& address) const {
    for (auto it = joins_.begin(); it != joins_.end(); ++it)
        if (it->address == address && it->record.value("status") == QLatin1String("pending"))
            return it.key();
    return std::nullopt;
}

CloudSeats::Join& CloudSeats::joinOf(const QString& address, const QJsonObject& body) {
    const auto join = joins_.find(text(body, "request_id"));
    // Someone else's request is answered just like one that does not exist.
    if (join == joins_.end() || join->address != address)
        throw seatRefusal(404, "not_found", "No such request.");
    return *join;
}

// Any code passes unless it is empty or was marked through expireCode(). Both connect() and
// joinRequest() call this before they look at seats, so a bad code is reported first.
void CloudSeats::checkCode(const QJsonObject& body) const {
    const QString code = text(body, "code");
    if (code.isEmpty())
        throw seatRefusal(400, "invalid_code", "A connect code is needed.");
    if (expiredCodes_.contains(code))
        throw seatRefusal(410, "expired", "That code has expired.");
}

Reply CloudSeats::list(const QString& address) const {
    QJsonArray listed;
    for (const Connection& connection : connections_) {
        if (connection.address != address || connection.record.contains("revoked_at"))
            continue;
        // Works on a copy, so the stored record keeps its link.
        QJsonObject record = connection.record;
        record.remove("settings_ui_url"); // a personal link is shown only when it is made
        listed.append(record);
    }
    return Reply{200, QJsonObject{{"connections", listed}}};
}

Reply CloudSeats::claimCampus(const QString& address, const QJsonObject& body) {
    const QString code = text(body, "code");
    // The prefix is four characters long and something must follow it: "vqc_" is refused and
    // "vqc_a" is accepted.
    if (!code.startsWith(QLatin1String("vqc_")) || code.size() <= 4)
        throw seatRefusal(400, "invalid_code", "That claim code isn't valid.");
    // The present owner may claim again, which changes nothing.
    if (!owner_.isEmpty() && owner_ != address)
        throw seatRefusal(409, "already_claimed", "This campus already has an owner.");
    owner_ = address;
    // The owner gets a seat as well, and this must precede membershipOf() below for the reply to
    // show it.
    seats_.insert(address, true);
    return Reply{200, QJsonObject{{"membership", membershipOf(address)}}};
}

Reply CloudSeats::revoke(const QString& address, const QJsonObject& body) {
    const QString id = text(body, "connection_id");
    for (Connection& connection : connections_) {
        if (connection.address == address && connection.record.value("id").toString() == id &&
            !connection.record.contains("revoked_at")) {
            // The connection is marked and not removed. list() skips it from then on, and revoking
            // it a second time gives 404.
            connection.record["revoked_at"] = clock_.now().toUTC().toString(Qt::ISODate);
            return Reply{200, QJsonObject{{"revoked", true}}};
        }
    }
    throw seatRefusal(404, "not_found", "No such connection.");
}

Reply CloudSeats::connect(const QString& address, const QJsonObject& body) {
    checkCode(body);
    if (!hasSeat(address)) {
        // Without a seat the answer depends on the campus: with no owner there is no team to join,
        // otherwise the refusal names the church and any pending request, so the client can offer
        // or follow one.
        if (owner_.isEmpty())
            throw seatRefusal(403, "membership_required", "You're not on this church's team.");
        QJsonObject refusal{{"error", "no_seat"}, {"church", church_}};
        if (const std::optional<QString> pending = pendingRequestOf(address))
            refusal.insert("pending_request", *pending);
        throw Refusal{403, refusal};
    }
    const QString link = QStringLiteral("https://mcp.tessil.example/u/%1")
                             .arg(QRandomGenerator::system()->generate64(), 0, 16);
    const QJsonObject record{{"id", QStringLiteral("sc-%1").arg(nextId_++)},
                             {"name", "My AI"},
                             {"scopes", QJsonObject{{"apply", false}}},
                             {"created_at", clock_.now().toUTC().toString(Qt::ISODate)},
                             {"settings_ui_url", link}};
    connections_.append(Connection{address, record});
    return Reply{200, QJsonObject{{"connection", record}}};
}

Reply CloudSeats::joinRequest(const QString& address, const QJsonObject& body) {
    checkCode(body);
    if (hasSeat(address))
        return Reply{200, QJsonObject{{"status", "member"}, {"church", church_}}};
    if (const std::optional<QString> pending = pendingRequestOf(address))
        return Reply{200, joins_.value(*pending).record};
    // The counter is shared with connections, so numbers are not repeated between the two kinds:
    // after "sc-4" the next request is "jr-5".
    const QString id = QStringLiteral("jr-%1").arg(nextId_++);
    const QJsonObject record{{"request_id", id}, {"status", "pending"}, {"church", church_}};
    joins_.insert(id, Join{address, record});
    return Reply{200, record};
}

// Takes no address, since it decides on other people's requests. A body without a boolean
// "approve" counts as a denial.
Reply CloudSeats::decideJoinRequest(const QJsonObject& body) {
    const auto join = joins_.find(text(body, "request_id"));
    if (join == joins_.end())
        throw seatRefusal(404, "not_found", "No such request.");
    const bool approve = body.value("approve").toBool();
    join->record["status"] = approve ? "approved" : "denied";
    if (body.value("message").isString())
        join->record["message"] = body.value("message");
    // The seat is what lets the requester's next connect() through. A denial adds none and leaves
    // an existing one alone.
    if (approve)
        seats_.insert(join->address, true);
    return Reply{200, join->record};
}

Reply CloudSeats::expireCode(const QJsonObject& body) {
    // Read with the same trimming as in checkCode(), so the two compare equal.
    expiredCodes_.insert(text(body, "code"));
    return Reply{200, QJsonObject()};
}
