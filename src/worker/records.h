#pragma once

#include "worker/json_record.h"

#include <QDateTime>
#include <optional>

// The name people know an AI client by ("Claude Code (CLI)" is "Claude Code"); a name it does
// not know comes back trimmed, in its own case.
QString friendlyAiName(const QString& text);

// What every connection record says about itself and its use, whoever lists it.
class ConnectionIdentity : public JsonRecord {
public:
    // A link never used at all is set aside once it is older than this.
    static constexpr qint64 staleAfterS = 14 * 24 * 3600;

    using JsonRecord::JsonRecord;
    // Of any type, as text; empty when absent.
    QString id() const;
    // The name the person gave; "AI" when absent.
    QString name() const;
    // The name the AI client reported, trimmed; none when absent or blank.
    std::optional<QString> clientName() const;
    QString displayName() const;
    // The link may make changes in Control Mode.
    bool apply() const;
    bool revoked() const;
    std::optional<QDateTime> createdAt() const;
    std::optional<QDateTime> firstConnectedAt() const;
    // The later of the last use and the last initialisation.
    std::optional<QDateTime> lastActiveAt() const;
    bool neverUsed() const { return !firstConnectedAt() && !lastActiveAt(); }
    // Never used and made more than staleAfterS before `now`.
    bool stale(const QDateTime& now) const;

    // A member as a local time: an ISO-8601 date-time string, read leniently; none otherwise.
    static std::optional<QDateTime> timeMember(const QJsonObject& json, const QString& key);
};

// A connection record of the local service, and a personal link as the cloud makes it.
class AiConnection : public ConnectionIdentity {
public:
    using ConnectionIdentity::ConnectionIdentity;
    // The link to paste into the AI; empty when absent.
    QString settingsUiUrl() const;
};

// The local service's connector document.
class ConnectorInfo : public JsonRecord {
public:
    using JsonRecord::JsonRecord;
    // The campus link the service keeps; empty when absent.
    QString connectorUrl() const;
    // Whether that link still works; none when the service could not check.
    std::optional<bool> connectorAlive() const;
    QString cloudMcpUrl() const;
    QString localMcpUrl() const;
};

// One person at the campus, as the local service lists them.
class SeatUser : public JsonRecord {
public:
    using JsonRecord::JsonRecord;
    QString userId() const;
    // "Someone" when absent.
    QString name() const;
    std::optional<QString> email() const;
    // "owner", "admin", or anything else for a member; "member" when absent.
    QString role() const;
    bool aiConnected() const;
    // When their AI was last used, as the service wrote it.
    std::optional<QString> lastUsedAt() const;
    // Has control of the console now.
    bool controller() const;
    bool canControl() const;
};

// The answer of GET /users.
class SeatUsers : public JsonRecord {
public:
    using JsonRecord::JsonRecord;
    QList<SeatUser> users() const;
    // Where the people are managed; the account website's people page when the answer names none.
    QString manageUrl(const QString& accountOrigin) const;
};

// One of the church's computers.
class ChurchComputer : public JsonRecord {
public:
    using JsonRecord::JsonRecord;
    // Of any type, as text.
    QString deviceId() const;
    // "Computer" when absent or blank.
    QString computerName() const;
    // "No room yet" when absent or blank.
    QString roomName() const;
    bool thisComputer() const;
    // When it last reported in, as the service wrote it.
    std::optional<QString> lastSeenAt() const;
    // Another app than Tessil records on it.
    bool otherApp() const;
};

// An ISO-8601 date-time as services write it, read leniently, as a local time; none otherwise.
std::optional<QDateTime> serviceTime(const QString& text);
