#pragma once

#include <QJsonArray>
#include <QJsonObject>

class Clock;
class DemoState;
class Router;
class ServiceLog;
class Setup;

// The church's people and computers as the account would report them: GET /users,
// POST /users/controller, GET /computers, and the room this computer is set up for.
class People {
public:
    People(DemoState& state, const Setup& setup, Clock& clock, ServiceLog& log);
    void addRoutes(Router& router);

    QJsonObject room() const; // "room_name", "covered"

private:
    QJsonArray users() const;
    QJsonArray computers() const;
    QJsonObject handControl(const QString& userId);
    QString ago(int minutes) const;

    DemoState& state_;
    const Setup& setup_;
    Clock& clock_;
    ServiceLog& log_;
};
