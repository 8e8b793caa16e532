#pragma once

#include "base/clock.h"

#include <QDateTime>
#include <QJsonObject>

class ConsoleLink;
class Router;
class ServiceLog;
class Setup;

// Safe Mode ("ADVISORY") and Control Mode ("APPLY"): POST /arm starts Control Mode for a fixed
// time, after which it ends by itself; POST /disarm ends it at once.
class ControlMode {
public:
    ControlMode(const ConsoleLink& console, const Setup& setup, Clock& clock, ServiceLog& log,
                int ttlS);
    void addRoutes(Router& router);

    QJsonObject arming() const; // "mode", "can_apply", "apply_remaining_s", "apply_ttl_s"
    bool canApply() const;
    bool armed() const { return bool(expiry_); }
    int ttlS() const { return ttlS_; }

private:
    QJsonObject arm(const QJsonObject& body);
    void end(const QString& why);

    const ConsoleLink& console_;
    const Setup& setup_;
    Clock& clock_;
    ServiceLog& log_;
    int ttlS_;
    QDateTime until_;
    QString by_;
    Timer expiry_;
};
