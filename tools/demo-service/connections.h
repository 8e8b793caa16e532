#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class Clock;
class DemoState;
class Router;
class ServiceLog;

// The shared AI connections of this campus: minted, listed and revoked, plus the campus
// connector link and the one-time codes of the account website. A connection's link is shown
// when it is made and kept only as the campus connector link.
class Connections {
public:
    Connections(DemoState& state, Clock& clock, ServiceLog& log);
    void addRoutes(Router& router);

    QJsonObject mint(const QString& name, bool apply); // the new connection with its link

private:
    QJsonObject revoke(const QString& id);
    QJsonObject connector() const;
    QJsonArray records() const;

    DemoState& state_;
    Clock& clock_;
    ServiceLog& log_;
};
