#pragma once

#include "loopback_server.h"

#include <QHash>
#include <QList>
#include <QSet>

class Clock;

// The cloud account function for one campus: its owner, seats, personal connections and
// requests to join, all in memory.
class CloudSeats {
public:
    // `everyoneOnTeam`: whoever signs in has a seat, as on a demo campus.
    CloudSeats(QString church, Clock& clock, bool everyoneOnTeam = false);

    // One seat action of the signed-in person `address`.
    Reply act(const QString& action, const QString& address, const QJsonObject& body);

    // What the owner or an admin does on the account website.
    Reply decideJoinRequest(const QJsonObject& body);
    Reply expireCode(const QJsonObject& body);

private:
    struct Connection {
        QString address;
        QJsonObject record;
    };
    struct Join {
        QString address;
        QJsonObject record;
    };

    QJsonObject membershipOf(const QString& address) const;
    bool hasSeat(const QString& address) const {
        return everyoneOnTeam_ || seats_.value(address, false);
    }
    std::optional<QString> pendingRequestOf(const QString& address) const;
    Join& joinOf(const QString& address, const QJsonObject& body);
    void checkCode(const QJsonObject& body) const;

    Reply list(const QString& address) const;
    Reply claimCampus(const QString& address, const QJsonObject& body);
    Reply revoke(const QString& address, const QJsonObject& body);
    Reply connect(const QString& address, const QJsonObject& body);
    Reply joinRequest(const QString& address, const QJsonObject& body);

    QString church_;
    Clock& clock_;
    bool everyoneOnTeam_;
    QString owner_;
    QHash<QString, bool> seats_; // address → seat active
    QList<Connection> connections_;
    QHash<QString, Join> joins_; // by request identifier
    QSet<QString> expiredCodes_;
    int nextId_ = 1;
};
