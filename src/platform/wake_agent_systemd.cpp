/*
 * Writes systemd user units as text and drives systemctl --user to enable and disable them. The
 * wake agent is a timer and a service that share a base name, which is how the timer finds what to
 * start; the login agent is a service alone, tied to the graphical session. _wakeFiles() and
 * _loginFiles() refuse an unusable program path before they return any text. Enabling goes through
 * _reloadAndEnable(), which expects the unit files to be on disk already.
 */
#include "platform/wake_agent_systemd.h"

#include "base/errors.h"
#include "platform/user_files.h"

namespace {

// The program of an ExecStart line: quoted, "%" doubled so that it is no specifier. systemd takes
// no "$" variable there, and no program whose path holds a quote, backslash or control character.
QString execStartProgram(const QString& executable) {
    // Quotes and backslashes are not escaped here, because _checkStartable() refuses them before
    // _wakeFiles() or _loginFiles() gets this far. /opt/50%/tessil becomes "/opt/50%%/tessil",
    // which systemd reads back with one percent sign.
    QString quoted = executable;
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray serviceUnit(const QString& description, const QString& executable,
                       const QStringList& unitLines, const QStringList& installLines) {
    QStringList lines = {QStringLiteral("[Unit]"), QStringLiteral("Description=") + description};
    lines << unitLines << QString() << QStringLiteral("[Service]") << QStringLiteral("Type=simple")
          << QStringLiteral("ExecStart=%1 --background").arg(execStartProgram(executable));
    // The wake service passes no install lines and so gets no [Install] section: its timer starts
    // it, and it is not enabled itself.
    if (!installLines.isEmpty())
        lines << QString() << QStringLiteral("[Install]") << installLines;
    return agentFileText(lines);
}

// Both start Tessil in the desktop's session, with its display, and end with it.
const QStringList inGraphicalSession = {QStringLiteral("PartOf=graphical-session.target"),
                                        QStringLiteral("After=graphical-session.target")};

} // namespace

SystemdWakeAgent::SystemdWakeAgent(QProcessEnvironment environment,
                                   std::shared_ptr<ProcessRunner> runner, QString executable,
                                   Log log)
    : WakeAgent(std::move(environment), std::move(runner), std::move(log)),
      executable_(std::move(executable)) {}

QString SystemdWakeAgent::unitFolder() const {
    return userConfigFolder(environment()) + QStringLiteral("/systemd/user");
}

QByteArray SystemdWakeAgent::wakeService(const QString& executable) {
    return serviceUnit(QStringLiteral("Open Tessil before a service"), executable,
                       inGraphicalSession, {});
}

QByteArray SystemdWakeAgent::loginService(const QString& executable) {
    return serviceUnit(QStringLiteral("Open Tessil at login"), executable, inGraphicalSession,
                       {QStringLiteral("WantedBy=graphical-session.target")});
}

QByteArray SystemdWakeAgent::wakeTimer(const QList<WakeTime>& times) {
    // The position is the weekday number, so Sunday has to stay first and weekday within 0 to 6.
    static const QStringList days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QStringList lines = {QStringLiteral("[Unit]"),
                         QStringLiteral("Description=Open Tessil before each service"), QString(),
                         QStringLiteral("[Timer]")};
    // Each time becomes a line of its own, and the timer fires for all of them. WakeTime(0, 8:30)
    // gives "OnCalendar=Sun *-*-* 08:30:00", padded to two digits.
    for (const WakeTime& time : times)
        lines << QStringLiteral("OnCalendar=%1 *-*-* %2:%3:00")
                     .arg(days.value(time.weekday))
                     .arg(time.hour, 2, 10, QLatin1Char('0'))
                     .arg(time.minute, 2, 10, QLatin1Char('0'));
    lines << QString() << QStringLiteral("[Install]") << QStringLiteral("WantedBy=timers.target");
    return agentFileText(lines);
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
    // The user manager keeps loaded units in memory, so enabling without the reload could start
    // the timer with its earlier times.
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
    // The wake label ends up as "disable --now" on its .timer, the login label as plain "disable"
    // on its .service. The result is dropped, so a failed disable raises nothing here.
    auto disable = _systemctl(arguments << unit);
    co_await std::move(disable);
}

QCoro::Task<WakeAgent::Loaded> SystemdWakeAgent::_load(QString label) {
    // --now also starts the unit: a timer begins waiting at once, while a login service would run
    // the program right away. _armLoginAgent() therefore passes no such flag.
    auto load = _reloadAndEnable(QStringList{QStringLiteral("--now"), _unitOf(label)});
    const Loaded loaded = co_await std::move(load);
    co_return loaded;
}

QCoro::Task<> SystemdWakeAgent::_armLoginAgent() {
    // Enabled, not started: the service runs at the next login, as a login agent does.
    auto arm = _reloadAndEnable(QStringList{_unitOf(loginLabel)});
    // This task returns no Loaded, so a failure can only reach the caller as an exception.
    if (const Loaded armed = co_await std::move(arm); armed.exitCode != 0)
        throw TextError(armed.failure);
}

void SystemdWakeAgent::_checkStartable() const {
    // A line break in the path would split the ExecStart line in two.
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
    // These are the same paths that _wakeFiles() and _loginFiles() build, so a change of unit
    // names has to be made in both places.
    const QString base = unitFolder() + QLatin1Char('/') + label;
    if (label == wakeLabel)
        return {base + QStringLiteral(".timer"), base + QStringLiteral(".service")};
    return {base + QStringLiteral(".service")};
}
