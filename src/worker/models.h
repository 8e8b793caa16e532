#pragma once

#include "worker/readiness.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The room's console coverage.
class RoomInfo {
public:
    // A console found that differs from the one this computer is set up for.
    struct ConsoleChange {
        std::optional<QString> seen;  // the console found
        std::optional<QString> known; // what this computer is set up for
    };

    explicit RoomInfo(QJsonObject doc = {}) : doc_(std::move(doc)) {}
    const QJsonObject& json() const { return doc_; }
    // The room this computer is set up for, trimmed; empty when none.
    QString roomName() const;
    // Another computer is on this console and this one stands by.
    bool covered() const;
    std::optional<ConsoleChange> consoleChanged() const;

private:
    QJsonObject doc_;
};

// The longest Control Mode worded: a larger number from the service is taken as this.
inline constexpr double longestControlS = 24 * 3600;

// Read-only view over the service's status document; every member has a default.
class TessilStatus {
public:
    explicit TessilStatus(QJsonObject doc = {}) : doc_(std::move(doc)) {}
    const QJsonObject& json() const { return doc_; }

    QString state() const;
    bool ready() const;
    bool needsSetup() const;
    QString version() const;
    bool termsCurrent() const;
    QString terms() const;
    int termsVersion() const;
    QString updateChannel() const;

    QJsonObject config() const;
    std::optional<QJsonObject> console() const;
    std::optional<QJsonObject> arming() const;
    std::optional<QJsonObject> cloud() const;
    std::optional<QJsonObject> capture() const;
    std::optional<QJsonObject> ratingOffer() const;
    QJsonObject schedule() const;
    std::optional<Readiness> readiness() const;

    QString mode() const;
    bool armed() const;
    bool canApply() const;
    double applyRemainingS() const;
    int applyTtlMinutes() const;

    bool cloudAlive() const;
    std::optional<QDateTime> onlineSince() const;
    bool captureActive() const;

    bool cloudConfigured() const;
    QString alertEmail() const;
    QString operatorName() const;
    QString campusSlug() const;
    bool campusIsProduction() const;
    QString termsUrl() const;
    RoomInfo room() const;
    QString scheduleTz() const;

    QString consoleFamily() const;
    bool calvioBoard() const;
    // "sim" for the demo board, "ip:{address}" for a console given by address, or an identifier.
    QString consoleKind() const;
    bool isDemoBoard() const;
    QString consoleLabel() const;

private:
    // A member object, or an empty one, so that its own members read as their defaults.
    QJsonObject section(const QString& key) const;

    QJsonObject doc_;
};
