#pragma once

#include "app_state/diagnostics.h"
#include "platform/launch_arguments.h"

// The command line's own requests (help, version, the running service's diagnostics), answered
// before the single-instance guard and without a window: the exit code for main.
int answerCommandLine(const LaunchRequest& request, int& argc, char** argv);

// The report for the copy of the service already running, found through the environment or the
// control file; none is started. `log` hides the token learnt and gives the app log section.
QCoro::Task<DiagnosticsReport> runningServiceDiagnostics(QProcessEnvironment environment,
                                                         AppLog& log);
