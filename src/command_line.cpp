#include "command_line.h"

#include "app_state/diagnostics.h"
#include "base/errors.h"
#include "platform/app_log.h"
#include "platform/bundle_version.h"
#include "platform/visible_controls.h"
#include "worker/worker_process.h"

#include <QCoreApplication>
#include <QTextStream>
#include <variant>

QCoro::Task<DiagnosticsReport> runningServiceDiagnostics(QProcessEnvironment environment,
                                                         AppLog& log) {
    WorkerProcess finder(
        [](int, milliseconds, QStringList) {}, // it starts nothing, so nothing of its exits
        [&log](const QString& token) { log.addSecret(token); },
        [&log](const QString& line) { log.log(line); }, std::move(environment),
        SystemClock::instance());
    DiagnosticsSources sources;
    sources.client = co_await finder.attach();
    auto gathered = gatherDiagnostics(std::move(sources), log);
    co_return co_await std::move(gathered);
}

namespace {
// The report, or why there is none: QCoro's waitFor never returns from a task that throws.
QCoro::Task<std::variant<DiagnosticsReport, QString>>
diagnosticsOrError(QProcessEnvironment environment, AppLog& log) {
    try {
        auto gathered = runningServiceDiagnostics(std::move(environment), log);
        co_return co_await std::move(gathered);
    } catch (...) {
        co_return errorText(std::current_exception());
    }
}
} // namespace

// A copy asked for diagnostics leaves a running one alone and hands it nothing.
int answerCommandLine(const LaunchRequest& request, int& argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (request.action) {
    case LaunchRequest::Action::help:
        out << launchUsage();
        return 0;
    case LaunchRequest::Action::version:
        out << "Tessil " << bundleVersion().value_or(QStringLiteral("unknown")) << '\n';
        return 0;
    case LaunchRequest::Action::unknownOption:
        err << unknownOptionText(request.option);
        return 2;
    case LaunchRequest::Action::diagnostics: {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A log of its own: the running copy's file is not this copy's to write.
        AppLog log(std::nullopt, SystemClock::instance(), AppLog::defaultSizeLimit,
                   environment.value(QStringLiteral("HOME")));
        const auto outcome = QCoro::waitFor(diagnosticsOrError(environment, log));
        if (const auto* failure = std::get_if<QString>(&outcome)) {
            err << "tessil: " << visibleControls(*failure) << '\n';
            return 1;
        }
        const auto& report = std::get<DiagnosticsReport>(outcome);
        out << report.text << '\n';
        if (report.unread.isEmpty())
            return 0;
        // What could be read is out; a script still learns that the report is not whole.
        err << "tessil: could not read all of the service's diagnostics: "
            << report.unread.join(QStringLiteral("; ")) << '\n';
        return 1;
    }
    case LaunchRequest::Action::open:
        break;
    }
    return 0;
}
