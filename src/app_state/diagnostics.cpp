#include "app_state/diagnostics.h"

#include "app_state.h"
#include "net/errors.h"
#include "platform/app_log.h"
#include "platform/diagnostics.h"
#include "worker/worker_process.h"

#include <QSysInfo>

namespace {
DiagnosticsStatus summaryOf(const TessilStatus& status) {
    DiagnosticsStatus summary{status.version(), std::nullopt};
    if (const std::optional<Readiness> readiness = status.readiness()) {
        QStringList codes;
        for (const ReadinessReason& reason : readiness->reasons())
            codes << reason.code();
        summary.readiness = {readiness->state(), readiness->headline(), codes};
    }
    return summary;
}
} // namespace

QCoro::Task<QString> gatherDiagnostics(DiagnosticsSources sources, const AppLog& log) {
    std::optional<QJsonObject> document;
    std::optional<QString> error;
    if (!sources.client) {
        error = QStringLiteral("not connected");
    } else {
        try {
            document = co_await sources.client->diagnostics(diagnosticsLimit);
        } catch (...) {
            error = errorText(std::current_exception());
        }
    }
    DiagnosticsInputs inputs{
        .appLog = log.tail(),
        .now = sources.clock->now(),
        .osVersion = QSysInfo::prettyProductName(),
        .micStatus = sources.micStatus,
        .workerRestarts = sources.workerRestarts,
        .document = std::move(document),
        .error = std::move(error),
        .serviceErrorTail = sources.serviceErrorTail,
        .status = sources.status ? std::optional(summaryOf(*sources.status)) : std::nullopt,
    };
    co_return log.redact(buildDiagnostics(inputs));
}

QCoro::Task<QString> collectDiagnostics(AppState& state) {
    return gatherDiagnostics({.client = state.client(),
                              .clock = &state.clock(),
                              .micStatus = state.micStatus(),
                              .workerRestarts = state.workerRestarts(),
                              .serviceErrorTail = state.serviceErrorTail(),
                              .status = state.status()},
                             AppLog::instance());
}

QCoro::Task<QString> runningServiceDiagnostics(QProcessEnvironment environment, AppLog& log) {
    WorkerProcess finder(
        [](int, milliseconds, QStringList) {}, // it starts nothing, so nothing of its exits
        [&log](const QString& token) { log.addSecret(token); },
        [&log](const QString& line) { log.log(line); }, std::move(environment),
        SystemClock::instance());
    DiagnosticsSources sources;
    sources.client = co_await finder.attach();
    co_return co_await gatherDiagnostics(std::move(sources), log);
}
