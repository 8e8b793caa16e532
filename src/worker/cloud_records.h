#pragma once

#include "base/json_read.h"
#include "worker/json_record.h"
#include "worker/records.h"

#include <optional>

// Records of the cloud account function, read through accessors with documented defaults.

// One campus the signed-in person belongs to.
class Membership : public JsonRecord {
public:
    using JsonRecord::JsonRecord;
    QString campusId() const { return asText(json(), QStringLiteral("campus_id")); }
    std::optional<QString> campusSlug() const {
        return stringMember(json(), QStringLiteral("campus_slug"));
    }
    std::optional<QString> campusName() const {
        return stringMember(json(), QStringLiteral("campus_name"));
    }
    bool seatActive() const { return isTrue(json(), QStringLiteral("seat_active")); }
    QString role() const {
        return jsonText(json(), QStringLiteral("role"), QStringLiteral("member"));
    }
    bool isOwner() const { return role() == QLatin1String("owner"); }
};

// A request to join a church team; the whole answer of a join action is the record.
class JoinRequest : public JsonRecord {
public:
    using JsonRecord::JsonRecord;
    QString requestId() const { return asText(json(), QStringLiteral("request_id")); }
    // "pending", "approved", "member", or another word for a request answered without approval.
    QString status() const { return asText(json(), QStringLiteral("status")); }
    std::optional<QString> church() const { return stringMember(json(), QStringLiteral("church")); }
    std::optional<QString> message() const {
        return stringMember(json(), QStringLiteral("message"));
    }
};

// A personal connection as the cloud account lists it: its link is shown only once, when it is
// made, so the list has none.
class SeatConnection : public ConnectionIdentity {
public:
    using ConnectionIdentity::ConnectionIdentity;
};
