#pragma once

#include "audio_inputs.h"
#include "connections.h"
#include "console_catalog.h"
#include "console_link.h"
#include "control_file.h"
#include "control_mode.h"
#include "control_server.h"
#include "demo_state.h"
#include "faults.h"
#include "lifecycle.h"
#include "people.h"
#include "readiness.h"
#include "router.h"
#include "schedule_store.h"
#include "service_log.h"
#include "service_options.h"
#include "settings_store.h"
#include "setup.h"
#include "status_report.h"

#include <optional>

// The whole stand-in service: the demo board's parts, the control server in front of them, the
// announcement and control file, and the ways it stops.
class DemoService {
public:
    DemoService(const ServiceOptions& options, Clock& clock);
    bool start(); // false when the control interface cannot listen

private:
    void announceNow();
    void stop(const QString& why, int exitCode);

    const ServiceOptions& options_;
    Clock& clock_;
    ServiceLog log_;
    DemoState state_;
    ConsoleCatalog catalog_;
    ConsoleLink console_;
    ScheduleStore schedule_;
    Connections connections_;
    Setup setup_;
    AudioInputs audio_;
    SettingsStore settings_;
    People people_;
    ControlMode controlMode_;
    Readiness readiness_;
    StatusReport status_;
    Router router_;
    Faults faults_;
    QByteArray token_;
    ControlServer server_;
    ControlFile controlFile_;
    TerminationSignals signals_;
    std::optional<ParentWatch> parentWatch_;
    Timer announceTimer_;
    Timer exitTimer_;
    Timer quitTimer_;
};
