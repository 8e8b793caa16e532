#pragma once

#include "worker/json_record.h"

#include <QDateTime>
#include <optional>

// What every connection record says about its use, whoever lists it.
class ConnectionIdentity : public JsonRecord {
public:
    using JsonRecord::JsonRecord;
    std::optional<QDateTime> createdAt() const;
    std::optional<QDateTime> firstConnectedAt() const;
    // The later of the last use and the last initialisation.
    std::optional<QDateTime> lastActiveAt() const;
    bool neverUsed() const { return !firstConnectedAt() && !lastActiveAt(); }

    // A member as a local time: an ISO-8601 date-time string, read leniently; none otherwise.
    static std::optional<QDateTime> timeMember(const QJsonObject& json, const QString& key);
};

// Records of the connections, people and computers screens; their other accessors come with
// them.
class AiConnection : public ConnectionIdentity {
    using ConnectionIdentity::ConnectionIdentity;
};
class ConnectorInfo : public JsonRecord {
    using JsonRecord::JsonRecord;
};
class SeatUsers : public JsonRecord {
    using JsonRecord::JsonRecord;
};
class ChurchComputer : public JsonRecord {
    using JsonRecord::JsonRecord;
};
