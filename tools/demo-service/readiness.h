#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class AudioInputs;
class Clock;
class ConsoleCatalog;
class ConsoleLink;
class DemoState;
class Router;
class ScheduleStore;
class ServiceLog;
class Setup;

// The verdict on whether everything is in place for the next service, with the reasons, notices
// and fixes behind it, and the endpoints that re-check it and fix it: POST /readiness,
// /notices/dismiss, /wake/hardware and /power/restart. The demo board is always ready, so it
// gets no verdict.
class Readiness {
public:
    struct Sources {
        const ConsoleLink& console;
        const ConsoleCatalog& catalog;
        const Setup& setup;
        const AudioInputs& audio;
        const ScheduleStore& schedule;
    };
    Readiness(DemoState& state, Sources sources, Clock& clock, ServiceLog& log);
    void addRoutes(Router& router);

    std::optional<QJsonObject> document() const;

private:
    QJsonArray reasons() const;
    QJsonArray notices() const;
    QJsonObject wakeHardware(bool ifNeeded);

    DemoState& state_;
    Sources sources_;
    Clock& clock_;
    ServiceLog& log_;
    QDateTime checkingUntil_;
};
