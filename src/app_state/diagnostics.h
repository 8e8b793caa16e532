#pragma once

#include "base/clock.h"
#include "worker/models.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppLog;
class AppState;
class WorkerClient;

// What a report is made of besides the app log: the service's client (none without a
// connection) and what the app itself knows.
struct DiagnosticsSources {
    std::shared_ptr<WorkerClient> client;
    Clock* clock = &SystemClock::instance();
    std::optional<QString> micStatus;
    int workerRestarts = 0;
    QStringList serviceErrorTail;
    std::optional<TessilStatus> status;
};

inline constexpr milliseconds diagnosticsLimit{10'000};

// A redacted report, and what of the service's diagnostics it could not read (the report
// names it too).
struct DiagnosticsReport {
    QString text;
    QStringList unread;
};

// Asks the service for its diagnostics and lays out the report with `log`'s tail, redacted as a
// whole by `log`, which must outlive the task. A service that fails or does not answer, or
// answers with members of the wrong kind, only changes the report.
QCoro::Task<DiagnosticsReport> gatherDiagnostics(DiagnosticsSources sources, const AppLog& log);

// The report for the operator to copy, from the app log and what the state knows.
QCoro::Task<QString> collectDiagnostics(AppState& state);
