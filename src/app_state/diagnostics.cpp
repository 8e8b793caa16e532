/*
 * Builds one diagnostics report out of the service's own document, the tail of the app log and
 * what the app itself knows. collectDiagnostics copies the state into a DiagnosticsSources and
 * awaits gatherDiagnostics, which asks the service, fills DiagnosticsInputs and has the text laid
 * out and redacted. A service that can't be asked becomes an error text inside the report, not an
 * exception for the caller.
 */
#include "app_state/diagnostics.h"

#include "app_state/app_state.h"
#include "base/errors.h"
#include "platform/app_log.h"
#include "platform/bundle_version.h"
#include "platform/diagnostics.h"
#include "wording/language.h"
#include "worker/worker_process.h"

#include <QSysInfo>

namespace {
// Readiness stays empty when the status has none, which keeps "not known" apart from a readiness
// without reasons.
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

QCoro::Task<DiagnosticsReport> gatherDiagnostics(DiagnosticsSources sources, const AppLog& log) {
    std::optional<QJsonObject> document;
    std::optional<QString> error;
    if (!sources.client) {
        error = QStringLiteral("not connected");
    } else {
        // Exactly one of document and error is set from here on: a throw leaves document empty and
        // fills error.
        try {
            document = co_await sources.client->diagnostics(diagnosticsLimit);
        } catch (...) {
            error = errorText(std::current_exception());
        }
    }
    // Filled after the wait, so the log tail also holds lines written while the service was being
    // asked.
    DiagnosticsInputs inputs{
        .appLog = log.tail(),
        .now = sources.clock->now(),
        .labels = {systemName(), processorWord(), hasLocalNetworkPermission()},
        .appVersion = bundleVersion().value_or(QString()),
        .osVersion = QSysInfo::prettyProductName(),
        .micStatus = sources.micStatus,
        .workerRestarts = sources.workerRestarts,
        .document = std::move(document),
        .error = std::move(error),
        .serviceErrorTail = sources.serviceErrorTail,
        .status = sources.status ? std::optional(summaryOf(*sources.status)) : std::nullopt,
    };
    // The local document has been moved from by now, so inputs is read here.
    QStringList unread = inputs.document ? unreadableMembers(*inputs.document) : QStringList();
    co_return DiagnosticsReport{log.redact(buildDiagnostics(inputs)), std::move(unread)};
}

QCoro::Task<QString> collectDiagnostics(AppState& state) {
    auto gathered = gatherDiagnostics({.client = state.client(),
                                       .clock = &state.clock(),
                                       .micStatus = state.micStatus(),
                                       .workerRestarts = state.workerRestarts(),
                                       .serviceErrorTail = state.serviceErrorTail(),
                                       .status = state.status()},
                                      AppLog::instance());
    const DiagnosticsReport report = co_await std::move(gathered);
    co_return report.text;
}
