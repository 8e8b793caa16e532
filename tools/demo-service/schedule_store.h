#pragma once

#include "weekly_schedule.h"

class Clock;
class DemoState;
class Router;
class ServiceLog;

// The kept service schedule and its endpoints, GET and POST /schedule.
class ScheduleStore {
public:
    ScheduleStore(DemoState& state, Clock& clock, ServiceLog& log);
    void addRoutes(Router& router);

    WeeklySchedule schedule() const;
    void replace(const WeeklySchedule& schedule);
    QJsonObject document() const; // the schedule document as of now

private:
    DemoState& state_;
    Clock& clock_;
    ServiceLog& log_;
};
