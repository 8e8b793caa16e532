#pragma once

#include <QJsonObject>
#include <QString>

class Connections;
class ConsoleLink;
class DemoState;
class Router;
class ScheduleStore;
class ServiceLog;

// The church's setup and what the app tells the service about this computer: POST /bootstrap
// (first-run setup), POST /terms/accept and POST /host.
class Setup {
public:
    Setup(DemoState& state, ConsoleLink& console, ScheduleStore& schedule, Connections& connections,
          ServiceLog& log, bool termsBump);
    void addRoutes(Router& router);

    bool needsSetup() const;
    // What the first run would set up: a demo church on the demo board with a Sunday service.
    void setUpDemoChurch();
    QJsonObject campus() const; // "campus_name", "campus_slug", "device_name" once set up
    int termsVersion() const { return termsVersion_; }
    bool termsCurrent() const;
    QString termsText() const;
    QJsonObject host() const; // the members POST /host was given, the latest of each

private:
    QJsonObject bootstrap(const QJsonObject& body);

    DemoState& state_;
    ConsoleLink& console_;
    ScheduleStore& schedule_;
    Connections& connections_;
    ServiceLog& log_;
    int termsVersion_;
};
