#include "platform/wake_agent.h"

#include "base/errors.h"
#include "platform/user_files.h"

#include <QDebug>
#include <QHashFunctions>
#include <stdexcept>

namespace {

const QString launchctl = QStringLiteral("/bin/launchctl");

// The same for both agents: open the application hidden unless it already runs.
const QString reopenLine =
    QStringLiteral(R"sh([ -n "$(/usr/bin/lsappinfo find bundleid=com.velquor.tessil)" ] || )sh"
                   R"sh(exec /usr/bin/open -gj -b com.velquor.tessil --args --background)sh");

QString xmlEscaped(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

QString xmlString(const QString& text) {
    return QStringLiteral("<string>%1</string>").arg(xmlEscaped(text));
}

QString tabs(int n, const QString& line) {
    return QString(n, QLatin1Char('\t')) + line;
}

QByteArray joinedLines(const QStringList& lines) {
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// The program of an ExecStart line: quoted, "%" doubled so that it is no specifier. systemd takes
// no "$" variable there, and no program whose path holds a quote, backslash or control character.
QString execStartProgram(const QString& executable) {
    QString quoted = executable;
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray serviceUnit(const QString& description, const QString& executable,
                       const QStringList& unitLines, const QStringList& installLines) {
    QStringList lines = {QStringLiteral("[Unit]"), QStringLiteral("Description=") + description};
    lines << unitLines << QString() << QStringLiteral("[Service]") << QStringLiteral("Type=simple")
          << QStringLiteral("ExecStart=%1 --background").arg(execStartProgram(executable));
    if (!installLines.isEmpty())
        lines << QString() << QStringLiteral("[Install]") << installLines;
    return joinedLines(lines);
}

} // namespace

void checkAgentLabel(const QString& label) {
    if (!label.startsWith(agentLabelPrefix))
        throw std::invalid_argument(
            QStringLiteral("label outside %1*: %2").arg(agentLabelPrefix, label).toStdString());
}

QByteArray agentPlist(const QString& label, const QStringList& ownLines) {
    checkAgentLabel(label);
    QStringList lines = {
        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"),
        QStringLiteral(R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" )"
                       R"("http://www.apple.com/DTDs/PropertyList-1.0.dtd">)"),
        QStringLiteral(R"(<plist version="1.0">)"),
        QStringLiteral("<dict>"),
        tabs(1, QStringLiteral("<key>Label</key>")),
        tabs(1, xmlString(label)),
        tabs(1, QStringLiteral("<key>ProgramArguments</key>")),
        tabs(1, QStringLiteral("<array>")),
        tabs(2, xmlString(QStringLiteral("/bin/sh"))),
        tabs(2, xmlString(QStringLiteral("-c"))),
        tabs(2, xmlString(reopenLine)),
        tabs(1, QStringLiteral("</array>")),
    };
    lines << ownLines << QStringLiteral("</dict>") << QStringLiteral("</plist>");
    return joinedLines(lines);
}

QByteArray wakeAgentPlist(const QList<WakeTime>& times) {
    QStringList lines = {tabs(1, QStringLiteral("<key>StartCalendarInterval</key>")),
                         tabs(1, QStringLiteral("<array>"))};
    const auto entry = [](const QString& key, int value) {
        return QStringList{tabs(3, QStringLiteral("<key>%1</key>").arg(key)),
                           tabs(3, QStringLiteral("<integer>%1</integer>").arg(value))};
    };
    for (const WakeTime& time : times) {
        lines << tabs(2, QStringLiteral("<dict>"));
        lines << entry(QStringLiteral("Weekday"), time.weekday)
              << entry(QStringLiteral("Hour"), time.hour)
              << entry(QStringLiteral("Minute"), time.minute);
        lines << tabs(2, QStringLiteral("</dict>"));
    }
    lines << tabs(1, QStringLiteral("</array>")) << tabs(1, QStringLiteral("<key>RunAtLoad</key>"))
          << tabs(1, QStringLiteral("<false/>"));
    return agentPlist(wakeLabel, lines);
}

QByteArray loginAgentPlist() {
    return agentPlist(loginLabel, {tabs(1, QStringLiteral("<key>RunAtLoad</key>")),
                                   tabs(1, QStringLiteral("<true/>"))});
}

// -- the steps both kinds of agent share --

WakeAgent::Log WakeAgent::debugConsole() {
    return [](const QString& line) { qDebug().noquote() << line; };
}

WakeAgent::WakeAgent(QProcessEnvironment environment, std::shared_ptr<ProcessRunner> runner,
                     Log log)
    : environment_(std::move(environment)), runner_(std::move(runner)), log_(std::move(log)) {}

bool WakeAgent::sandboxed() const {
    return environment_.contains(QStringLiteral("APP_SANDBOX_CONTAINER_ID"));
}

bool WakeAgent::_skipped(const QString& what) {
    if (!sandboxed())
        return false;
    log_(QStringLiteral("%1: skipped (%2)").arg(what, QStringLiteral("sandboxed build")));
    return true;
}

QCoro::Task<ProcessResult> WakeAgent::_run(QString program, QStringList arguments) {
    auto run = runner_->run(program, arguments);
    co_return co_await std::move(run);
}

QCoro::Task<> WakeAgent::_unloadQuietly(QString label) {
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
        writeWholeFile(path, content);
        written << path;
    }
}

void WakeAgent::_removeInert(const QString& label, const QStringList& written) {
    if (_loadedAtNextLogin() || written.isEmpty())
        return;
    const QString agent =
        label == loginLabel ? QStringLiteral("login agent") : QStringLiteral("wake agent");
    try {
        for (const QString& path : written)
            removeIfPresent(path);
        log_(QStringLiteral("%1: removed %2 again, as it could not be loaded").arg(agent, label));
    } catch (...) {
        log_(QStringLiteral("%1: remove failed (%2)")
                 .arg(agent, errorText(std::current_exception())));
    }
}

QCoro::Task<AgentOutcome> WakeAgent::sync(QList<WakeTime> times) {
    if (_skipped(QStringLiteral("wake agent")))
        co_return AgentOutcome{};
    std::exception_ptr failure;
    QStringList written; // only what this run wrote is removed again
    try {
        auto begin = _begin();
        co_await std::move(begin);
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
            _removeInert(wakeLabel, written);
            co_return AgentOutcome{false, loaded.failure};
        }
        for (const QString& path : _paths(wakeLabel))
            removeIfPresent(path);
        log_(QStringLiteral("wake agent: removed %1 (no service times)").arg(wakeLabel));
        co_return AgentOutcome{true, std::nullopt};
    } catch (...) {
        failure = std::current_exception();
    }
    log_(QStringLiteral("wake agent: failed (%1)").arg(errorText(failure)));
    _removeInert(wakeLabel, written);
    co_return AgentOutcome{false, errorText(failure)};
}

QCoro::Task<AgentOutcome> WakeAgent::removeAll() {
    if (_skipped(QStringLiteral("wake agent")))
        co_return AgentOutcome{};
    std::exception_ptr failure;
    try {
        auto begin = _begin();
        co_await std::move(begin);
        for (const QString& label : {wakeLabel, loginLabel}) {
            auto unload = _unloadQuietly(label);
            co_await std::move(unload);
            for (const QString& path : _paths(label))
                removeIfPresent(path);
        }
        log_(QStringLiteral("wake agent: removed %1 and %2 (open by itself is off)")
                 .arg(wakeLabel, loginLabel));
        co_return AgentOutcome{true, std::nullopt};
    } catch (...) {
        failure = std::current_exception();
    }
    log_(QStringLiteral("wake agent: remove failed (%1)").arg(errorText(failure)));
    co_return AgentOutcome{false, errorText(failure)};
}

QCoro::Task<AgentOutcome> WakeAgent::installLoginAgent() {
    if (_skipped(QStringLiteral("login agent")))
        co_return AgentOutcome{};
    std::exception_ptr failure;
    QStringList written;
    try {
        _write(_loginFiles(), written);
        log_(QStringLiteral("login agent: wrote %1").arg(loginLabel));
        auto arm = _armLoginAgent();
        co_await std::move(arm);
        co_return AgentOutcome{true, std::nullopt};
    } catch (...) {
        failure = std::current_exception();
    }
    log_(QStringLiteral("login agent: failed (%1)").arg(errorText(failure)));
    _removeInert(loginLabel, written);
    co_return AgentOutcome{false, errorText(failure)};
}

// -- launchd --

QString LaunchdWakeAgent::agentsFolder() const {
    return userHome(environment()) + QStringLiteral("/Library/LaunchAgents");
}

QString LaunchdWakeAgent::_plistPath(const QString& label) const {
    return QStringLiteral("%1/%2.plist").arg(agentsFolder(), label);
}

QCoro::Task<> LaunchdWakeAgent::_begin() {
    auto run = _run(QStringLiteral("/usr/bin/id"), QStringList{QStringLiteral("-u")});
    const ProcessResult id = co_await std::move(run);
    uid_ = id.output.trimmed();
    if (id.exitCode != 0 || uid_.isEmpty())
        throw TextError(QStringLiteral("no user id (id -u exit %1)").arg(id.exitCode));
}

QCoro::Task<> LaunchdWakeAgent::_unload(QString label) {
    auto run = _run(launchctl, QStringList{QStringLiteral("bootout"),
                                           QStringLiteral("gui/%1/%2").arg(uid_, label)});
    co_await std::move(run);
}

QCoro::Task<WakeAgent::Loaded> LaunchdWakeAgent::_load(QString label) {
    const QStringList arguments = {QStringLiteral("bootstrap"), QStringLiteral("gui/") + uid_,
                                   _plistPath(label)};
    auto run = _run(launchctl, arguments);
    const ProcessResult result = co_await std::move(run);
    co_return Loaded{result.exitCode,
                     result.exitCode == 0 ? QString() : failureText(launchctl, arguments, result)};
}

WakeAgent::Files LaunchdWakeAgent::_wakeFiles(const QList<WakeTime>& times) const {
    return {{_plistPath(wakeLabel), wakeAgentPlist(times)}};
}

WakeAgent::Files LaunchdWakeAgent::_loginFiles() const {
    return {{_plistPath(loginLabel), loginAgentPlist()}};
}

QStringList LaunchdWakeAgent::_paths(const QString& label) const {
    return {_plistPath(label)};
}

// -- systemd --

SystemdWakeAgent::SystemdWakeAgent(QProcessEnvironment environment,
                                   std::shared_ptr<ProcessRunner> runner, QString executable,
                                   Log log)
    : WakeAgent(std::move(environment), std::move(runner), std::move(log)),
      executable_(std::move(executable)) {}

QString SystemdWakeAgent::unitFolder() const {
    return userConfigFolder(environment()) + QStringLiteral("/systemd/user");
}

namespace {
// Both start Tessil in the desktop's session, with its display, and end with it.
const QStringList inGraphicalSession = {QStringLiteral("PartOf=graphical-session.target"),
                                        QStringLiteral("After=graphical-session.target")};
} // namespace

QByteArray SystemdWakeAgent::wakeService(const QString& executable) {
    return serviceUnit(QStringLiteral("Open Tessil before a service"), executable,
                       inGraphicalSession, {});
}

QByteArray SystemdWakeAgent::loginService(const QString& executable) {
    return serviceUnit(QStringLiteral("Open Tessil at login"), executable, inGraphicalSession,
                       {QStringLiteral("WantedBy=graphical-session.target")});
}

QByteArray SystemdWakeAgent::wakeTimer(const QList<WakeTime>& times) {
    static const QStringList days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QStringList lines = {QStringLiteral("[Unit]"),
                         QStringLiteral("Description=Open Tessil before each service"), QString(),
                         QStringLiteral("[Timer]")};
    for (const WakeTime& time : times)
        lines << QStringLiteral("OnCalendar=%1 *-*-* %2:%3:00")
                     .arg(days.value(time.weekday))
                     .arg(time.hour, 2, 10, QLatin1Char('0'))
                     .arg(time.minute, 2, 10, QLatin1Char('0'));
    lines << QString() << QStringLiteral("[Install]") << QStringLiteral("WantedBy=timers.target");
    return joinedLines(lines);
}

QString SystemdWakeAgent::_unitOf(const QString& label) {
    return label + (label == wakeLabel ? QStringLiteral(".timer") : QStringLiteral(".service"));
}

QCoro::Task<WakeAgent::Loaded> SystemdWakeAgent::_systemctl(QStringList arguments) {
    arguments.prepend(QStringLiteral("--user"));
    auto run = _run(systemctl, arguments);
    const ProcessResult result = co_await std::move(run);
    co_return Loaded{result.exitCode,
                     result.exitCode == 0 ? QString() : failureText(systemctl, arguments, result)};
}

QCoro::Task<WakeAgent::Loaded> SystemdWakeAgent::_reloadAndEnable(QStringList arguments) {
    // Without a user manager the first call already fails, and says so.
    auto reload = _systemctl(QStringList{QStringLiteral("daemon-reload")});
    const Loaded reloaded = co_await std::move(reload);
    if (reloaded.exitCode != 0)
        co_return reloaded;
    auto enable = _systemctl(QStringList{QStringLiteral("enable")} + arguments);
    const Loaded enabled = co_await std::move(enable);
    co_return enabled;
}

QCoro::Task<> SystemdWakeAgent::_unload(QString label) {
    // Only the timer is stopped: the login service may be the very process that runs this.
    const QString unit = _unitOf(label);
    QStringList arguments = {QStringLiteral("disable")};
    if (unit.endsWith(QStringLiteral(".timer")))
        arguments << QStringLiteral("--now");
    auto disable = _systemctl(arguments << unit);
    co_await std::move(disable);
}

QCoro::Task<WakeAgent::Loaded> SystemdWakeAgent::_load(QString label) {
    auto load = _reloadAndEnable(QStringList{QStringLiteral("--now"), _unitOf(label)});
    const Loaded loaded = co_await std::move(load);
    co_return loaded;
}

QCoro::Task<> SystemdWakeAgent::_armLoginAgent() {
    // Enabled, not started: the service runs at the next login, as a login agent does.
    auto arm = _reloadAndEnable(QStringList{_unitOf(loginLabel)});
    if (const Loaded armed = co_await std::move(arm); armed.exitCode != 0)
        throw TextError(armed.failure);
}

void SystemdWakeAgent::_checkStartable() const {
    if (const std::optional<QString> control = controlCharacterIn(executable_))
        throw TextError(*control);
    for (const QChar c : {QLatin1Char('"'), QLatin1Char('\''), QLatin1Char('\\')})
        if (executable_.contains(c))
            throw TextError(
                QStringLiteral("the program's path holds %1, which systemd cannot start: %2")
                    .arg(QString(c), executable_));
}

WakeAgent::Files SystemdWakeAgent::_wakeFiles(const QList<WakeTime>& times) const {
    _checkStartable();
    const QString base = unitFolder() + QLatin1Char('/') + wakeLabel;
    return {{base + QStringLiteral(".service"), wakeService(executable_)},
            {base + QStringLiteral(".timer"), wakeTimer(times)}};
}

WakeAgent::Files SystemdWakeAgent::_loginFiles() const {
    _checkStartable();
    return {{unitFolder() + QLatin1Char('/') + _unitOf(loginLabel), loginService(executable_)}};
}

QStringList SystemdWakeAgent::_paths(const QString& label) const {
    const QString base = unitFolder() + QLatin1Char('/') + label;
    if (label == wakeLabel)
        return {base + QStringLiteral(".timer"), base + QStringLiteral(".service")};
    return {base + QStringLiteral(".service")};
}
