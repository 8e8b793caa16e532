/*
 * Installs, replaces and removes the agent files that open the application, leaving the platform's
 * part to virtual functions. Each public call hands its steps to _attempt, which skips them in a
 * sandboxed build and turns an exception into a logged outcome. The list `written` lives in
 * _attempt and grows as files land, so that after a failure just those files are taken back.
 * Syncing and removing stop an old agent before touching its files; the login agent is only
 * written and armed.
 */
#include "platform/wake_agent.h"

#include "base/errors.h"
#include "platform/user_files.h"

#include <QDebug>
#include <stdexcept>

void checkAgentLabel(const QString& label) {
    if (!label.startsWith(agentLabelPrefix))
        throw std::invalid_argument(
            QStringLiteral("label outside %1*: %2").arg(agentLabelPrefix, label).toStdString());
}

QByteArray agentFileText(const QStringList& lines) {
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

WakeAgent::Log WakeAgent::debugConsole() {
    return [](const QString& line) { qDebug().noquote() << line; };
}

WakeAgent::WakeAgent(QProcessEnvironment environment, std::shared_ptr<ProcessRunner> runner,
                     Log log)
    : environment_(std::move(environment)), runner_(std::move(runner)), log_(std::move(log)) {}

bool WakeAgent::sandboxed() const {
    return environment_.contains(QStringLiteral("APP_SANDBOX_CONTAINER_ID"));
}

// True tells the caller to return without doing anything; the reason is already logged.
bool WakeAgent::_skipped(const QString& what) {
    if (!sandboxed())
        return false;
    log_(QStringLiteral("%1: skipped (%2)").arg(what, QStringLiteral("sandboxed build")));
    return true;
}

// Parameters are taken by value, so the coroutine keeps its own copies while it is suspended.
QCoro::Task<ProcessResult> WakeAgent::_run(QString program, QStringList arguments) {
    auto run = runner_->run(program, arguments);
    co_return co_await std::move(run);
}

QCoro::Task<> WakeAgent::_unloadQuietly(QString label) {
    // Stands outside the try, so a foreign label raises to the caller instead of being swallowed
    // with the unload's failures.
    checkAgentLabel(label);
    try {
        auto unload = _unload(label);
        co_await std::move(unload);
    } catch (...) {
        // Nothing was loaded, or the load that follows reports the real trouble.
    }
}

void WakeAgent::_write(const Files& files, QStringList& written) {
    for (const auto& [path, content] : files) {
        // If the second of two files fails, `written` holds only the first path, and the cleanup
        // leaves the second alone.
        writeWholeFile(path, content);
        written << path;
    }
}

void WakeAgent::_removeInert(const QString& label, const QStringList& written) {
    if (_loadedAtNextLogin() || written.isEmpty())
        return;
    const QString agent =
        label == loginLabel ? QStringLiteral("login agent") : QStringLiteral("wake agent");
    // A failed removal is logged and goes no further, so the caller still reports why the load
    // failed.
    try {
        for (const QString& path : written)
            removeIfPresent(path);
        log_(QStringLiteral("%1: removed %2 again, as it could not be loaded").arg(agent, label));
    } catch (...) {
        log_(QStringLiteral("%1: remove failed (%2)")
                 .arg(agent, errorText(std::current_exception())));
    }
}

QCoro::Task<AgentOutcome> WakeAgent::_attempt(QString agent, QString failed, QString label,
                                              Steps steps) {
    // The empty outcome has done false and no failure, which is how a skip differs from a real
    // failure.
    if (_skipped(agent))
        co_return AgentOutcome{};
    std::exception_ptr failure;
    QStringList written; // only what this run wrote is removed again
    try {
        // The steps hold a reference to `written`, which stays valid because this coroutine's
        // frame outlives the run it awaits.
        auto run = steps(written);
        co_return co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    log_(QStringLiteral("%1: %2 (%3)").arg(agent, failed, errorText(failure)));
    _removeInert(label, written);
    co_return AgentOutcome{false, errorText(failure)};
}

QCoro::Task<AgentOutcome> WakeAgent::sync(QList<WakeTime> times) {
    return _attempt(QStringLiteral("wake agent"), QStringLiteral("failed"), wakeLabel,
                    [this, times](QStringList& written) { return _syncSteps(times, written); });
}

QCoro::Task<AgentOutcome> WakeAgent::removeAll() {
    // These steps write nothing, so after a failure there is nothing for _removeInert to take
    // back.
    return _attempt(QStringLiteral("wake agent"), QStringLiteral("remove failed"), wakeLabel,
                    [this](QStringList&) { return _removeSteps(); });
}

QCoro::Task<AgentOutcome> WakeAgent::installLoginAgent() {
    return _attempt(QStringLiteral("login agent"), QStringLiteral("failed"), loginLabel,
                    [this](QStringList& written) { return _loginSteps(written); });
}

QCoro::Task<AgentOutcome> WakeAgent::_syncSteps(QList<WakeTime> times, QStringList& written) {
    auto begin = _begin();
    co_await std::move(begin);
    // The old agent is stopped first whether its files are about to be rewritten or, with no times
    // left, deleted.
    auto unload = _unloadQuietly(wakeLabel);
    co_await std::move(unload);
    if (!times.isEmpty()) {
        _write(_wakeFiles(times), written);
        auto load = _load(wakeLabel);
        const Loaded loaded = co_await std::move(load);
        log_(QStringLiteral("wake agent: %1 %2 wake time(s), bootstrap exit %3")
                 .arg(wakeLabel)
                 .arg(times.size())
                 .arg(loaded.exitCode));
        if (loaded.exitCode == 0)
            co_return AgentOutcome{true, std::nullopt};
        // A nonzero exit code is a result, not an exception, so _attempt's cleanup does not run
        // and the files are taken back here.
        _removeInert(wakeLabel, written);
        co_return AgentOutcome{false, loaded.failure};
    }
    for (const QString& path : _paths(wakeLabel))
        removeIfPresent(path);
    log_(QStringLiteral("wake agent: removed %1 (no service times)").arg(wakeLabel));
    co_return AgentOutcome{true, std::nullopt};
}

QCoro::Task<AgentOutcome> WakeAgent::_removeSteps() {
    auto begin = _begin();
    co_await std::move(begin);
    // A file that cannot be deleted raises and ends the loop, so the login agent is reached only
    // once the wake agent's files are gone.
    for (const QString& label : {wakeLabel, loginLabel}) {
        auto unload = _unloadQuietly(label);
        co_await std::move(unload);
        for (const QString& path : _paths(label))
            removeIfPresent(path);
    }
    log_(QStringLiteral("wake agent: removed %1 and %2 (open by itself is off)")
             .arg(wakeLabel, loginLabel));
    co_return AgentOutcome{true, std::nullopt};
}

QCoro::Task<AgentOutcome> WakeAgent::_loginSteps(QStringList& written) {
    _write(_loginFiles(), written);
    log_(QStringLiteral("login agent: wrote %1").arg(loginLabel));
    // Arming comes after the files are in place. If it raises, _attempt removes them again unless
    // the system loads such files at the next login.
    auto arm = _armLoginAgent();
    co_await std::move(arm);
    co_return AgentOutcome{true, std::nullopt};
}
