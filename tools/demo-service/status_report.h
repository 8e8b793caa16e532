#pragma once

#include <QDateTime>
#include <QJsonObject>

class AudioInputs;
class Clock;
class ConsoleLink;
class ControlMode;
class DemoState;
class People;
class Readiness;
class Router;
class ScheduleStore;
class ServiceLog;
class SettingsStore;
class Setup;

inline constexpr auto serviceVersion = "0.9.0-demo";

// The service describing itself: GET /status (polled by the app every two seconds) and
// GET /diagnostics, plus the rating offer that the status carries until POST /rating.
class StatusReport {
public:
    struct Sources {
        const ConsoleLink& console;
        const ControlMode& controlMode;
        const Setup& setup;
        const ScheduleStore& schedule;
        const Readiness& readiness;
        const AudioInputs& audio;
        const SettingsStore& settings;
        const People& people;
    };
    StatusReport(DemoState& state, Sources sources, const Clock& clock, const ServiceLog& log);
    void addRoutes(Router& router);

private:
    QJsonObject status() const;
    QJsonObject config() const;
    QJsonObject capture(const QJsonObject& schedule) const;
    QJsonObject diagnostics() const;

    DemoState& state_;
    Sources sources_;
    const ServiceLog& log_;
    QDateTime startedAt_;
};
