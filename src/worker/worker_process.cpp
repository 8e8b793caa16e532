#include "worker/worker_process.h"

#include "base/errors.h"
#include "base/json_read.h"
#include "platform/user_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUrl>
#include <csignal>
#include <unistd.h>

namespace {
const QStringList workerArguments{"worker", "--control-port", "0", "--exit-with-parent"};

// How many bytes at the end of `text` begin a UTF-8 character that they do not complete.
qsizetype unfinishedTail(const QByteArray& text) {
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, text.size()); ++back) {
        const uchar byte = uchar(text.at(text.size() - back));
        if ((byte & 0xC0) != 0x80) {
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? back : 0;
        }
    }
    return 0;
}

// Signals the process group a run leads, which holds the helpers it started, and those of its
// family that left the group; never our own group. A run that leads none is signalled alone
// while it runs.
void signalGroup(const QPointer<WorkerRun>& run, pid_t group, ProcessFamily& family, int signal) {
    const bool ownGroup = group > 0 && group != ::getpgrp();
    if (ownGroup)
        ::kill(-group, signal);
    else if (run && !run->over() && run->process.processId() > 0)
        ::kill(pid_t(run->process.processId()), signal);
    family.signal(signal, ownGroup ? group : 0);
}

// Resumes once the run is over or `limit` has passed.
QCoro::Task<> waitForEnd(QPointer<WorkerRun> run, Clock& clock, milliseconds limit) {
    if (!run || run->over())
        co_return;
    bool late = false;
    Timer timer = clock.start(limit, [run, &late] {
        late = true;
        if (run)
            run->wake();
    });
    auto over = run->until([run, &late] { return !run || run->over() || late; });
    co_await std::move(over);
}

// Ends a run and the helpers it started: SIGTERM (after SIGCONT, so that a stopped one hears it),
// then, after `patience`, SIGKILL for whatever is left. `group` is passed on its own, as the run
// may be gone by now while its helpers are not, and so is its family.
QCoro::Task<> endGroup(QPointer<WorkerRun> run, pid_t group, std::shared_ptr<ProcessFamily> family,
                       Clock& clock, milliseconds patience) {
    signalGroup(run, group, *family, SIGCONT);
    signalGroup(run, group, *family, SIGTERM);
    co_await waitForEnd(run, clock, patience);
    signalGroup(run, group, *family, SIGKILL);
    co_await waitForEnd(run, clock, patience);
}

std::optional<QString> lastNonBlank(const QStringList& lines) {
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (!it->trimmed().isEmpty())
            return *it;
    return std::nullopt;
}
} // namespace

void WorkerRun::settle(std::optional<QJsonObject> announced, std::optional<QString> failed) {
    if (settled())
        return;
    announcement = std::move(announced);
    failure = std::move(failed);
    wake();
}

QStringList LineReader::read(QByteArrayView data, bool all) {
    QStringList lines;
    while (!data.isEmpty()) {
        const qsizetype newline = data.indexOf('\n');
        const QByteArrayView part = newline < 0 ? data : data.first(newline);
        const qsizetype kept = std::min(part.size(), maxLineBytes - line_.size());
        line_ += part.first(kept);
        dropped_ += part.size() - kept;
        if (newline < 0)
            break;
        lines << _finish();
        data = data.sliced(newline + 1);
    }
    if (all && (!line_.isEmpty() || dropped_ > 0))
        lines << _finish();
    return lines;
}

QString LineReader::_finish() {
    if (dropped_ > 0) { // a character the cut splits is left out whole
        const qsizetype unfinished = unfinishedTail(line_);
        line_.chop(unfinished);
        dropped_ += unfinished;
    }
    QString line = QString::fromUtf8(line_).remove(QLatin1Char('\r'));
    if (dropped_ > 0)
        line += QStringLiteral("\u2026 [%1 more bytes]").arg(dropped_);
    line_.clear();
    dropped_ = 0;
    return line;
}

void WorkerRun::wake() {
    QList<Waiter> due;
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        if (it->ready()) {
            due.append(*it);
            it = waiters_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Waiter& waiter : due)
        waiter.handle.resume();
}

WorkerProcess::WorkerProcess(ExitCallback onExit, SecretCallback addSecret, LogSink log,
                             QProcessEnvironment environment, Clock& clock,
                             milliseconds announceWait, milliseconds patience)
    : onExit_(std::move(onExit)), addSecret_(std::move(addSecret)), log_(std::move(log)),
      environment_(std::move(environment)), clock_(clock), announceWait_(announceWait),
      patience_(patience) {}

WorkerProcess::~WorkerProcess() {
    if (WorkerRun* run = current_.data()) {
        run->process.disconnect(); // its end, while it is killed below, is news to no one
        // A process of ours does not outlive us, nor do its helpers.
        signalGroup(run, run->group, *run->family, SIGKILL);
        delete run;
    }
}

QString WorkerProcess::failureText(const QString& lastError) {
    return QStringLiteral("Tessil couldn't start. Quit any other copy of Tessil, then Try again.\n"
                          "Last error: %1\n"
                          "Developers: set VQTESSIL_WORKER_CMD to the vqtessil executable (dev "
                          "checkout: .venv/bin/vqtessil).")
        .arg(lastError);
}

bool WorkerProcess::isLoopbackUrl(const QString& url) {
    const QUrl parsed(url);
    if (parsed.scheme() != QLatin1String("http"))
        return false;
    const QString host = parsed.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString WorkerProcess::_home(const QString& fallback) const {
    for (const char* name : {"HOME", "USERPROFILE"})
        if (environment_.contains(QLatin1String(name)))
            return environment_.value(QLatin1String(name));
    return fallback;
}

std::optional<qint64> WorkerProcess::pid() const {
    if (!current_ || current_->process.state() == QProcess::NotRunning)
        return std::nullopt;
    return current_->process.processId();
}

QString WorkerProcess::controlFile() const {
    return _home(QStringLiteral(".")) + QStringLiteral("/.config/velquor-tessil/control.json");
}

std::optional<QByteArray> WorkerProcess::readControlFile(const QString& path) {
    return readOwnFile(path, controlFileLimit, {.throughLink = true, .othersMayWrite = false});
}

QString WorkerProcess::defaultConfigPath(const QString& home) {
    return home + QStringLiteral("/.config/velquor-tessil/config.toml");
}

std::shared_ptr<WorkerClient> WorkerProcess::_use(QString url, QString token) {
    url_ = url;
    token_ = token;
    addSecret_(token);
    return std::make_shared<HttpWorkerClient>(std::move(url), std::move(token), clock_);
}

QCoro::Task<std::shared_ptr<WorkerClient>> WorkerProcess::connect() {
    if (auto attached = co_await attach())
        co_return attached;
    co_return co_await _spawn();
}

QCoro::Task<std::shared_ptr<WorkerClient>> WorkerProcess::attach() {
    if (environment_.contains("VQTESSIL_CONTROL_URL") &&
        environment_.contains("VQTESSIL_CONTROL_TOKEN")) {
        const QString url = environment_.value("VQTESSIL_CONTROL_URL");
        // The override is taken as given, but whoever reads the log learns where the token goes.
        if (!isLoopbackUrl(url) && !warnedRemoteControl_) {
            warnedRemoteControl_ = true;
            log_(QStringLiteral("VQTESSIL_CONTROL_URL is not on this computer; the service token "
                                "is sent to %1")
                     .arg(url));
        }
        co_return _use(url, environment_.value("VQTESSIL_CONTROL_TOKEN"));
    }
    co_return co_await _attachExisting();
}

QCoro::Task<std::shared_ptr<WorkerClient>> WorkerProcess::_attachExisting() {
    std::optional<QByteArray> content;
    try {
        content = readControlFile(controlFile());
    } catch (const TextError& e) {
        log_(QStringLiteral("control file unusable: %1").arg(e.text()));
    }
    if (!content)
        co_return std::shared_ptr<WorkerClient>();
    const QJsonObject control = QJsonDocument::fromJson(*content).object();
    const QString url = jsonText(control, "url");
    const QString token = jsonText(control, "token");
    if (url.isEmpty() || token.isEmpty() || !isLoopbackUrl(url))
        co_return std::shared_ptr<WorkerClient>();
    auto client = std::make_shared<HttpWorkerClient>(url, token, clock_);
    bool answered = false;
    try {
        co_await client->status(attachLimit);
        answered = true;
    } catch (...) {
        // A stale file: start a new copy instead.
    }
    if (!answered)
        co_return std::shared_ptr<WorkerClient>();
    url_ = url;
    token_ = token;
    addSecret_(token);
    log_(QStringLiteral("attached to running worker at %1").arg(url));
    co_return client;
}

QList<QStringList> WorkerProcess::_candidates() const {
    QList<QStringList> candidates;
    if (environment_.contains("VQTESSIL_WORKER_CMD")) {
        const QStringList command =
            environment_.value("VQTESSIL_WORKER_CMD").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!command.isEmpty()) // a variable without a command word names nothing to run
            candidates << command;
    }
    const QDir executableDir(QCoreApplication::applicationDirPath());
    candidates << QStringList{
        QDir::cleanPath(executableDir.absoluteFilePath("../Resources/worker/vqtessil"))};
    candidates << QStringList{_home(QString()) + "/Velquor-AI-Tessil/.venv/bin/vqtessil"};
    candidates << QStringList{"vqtessil"};
    return candidates;
}

QCoro::Task<std::shared_ptr<WorkerClient>> WorkerProcess::_spawn() {
    QString lastError = QStringLiteral("no service program was found");
    // A bare name is looked up where the process would be; none found is as missing as a path.
    const QStringList searchPath =
        environment_.value("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    const int disposals = disposals_;
    for (QStringList candidate : _candidates()) {
        if (disposals_ != disposals)
            break;
        const QString command = candidate.takeFirst();
        QStringList arguments = candidate;
        if (!arguments.contains("--config")) {
            const QString config = environment_.value("VQTESSIL_CONFIG");
            arguments << "--config"
                      << (config.isEmpty() ? defaultConfigPath(_home(QString())) : config);
        }
        const bool path = command.contains('/') || command.contains('\\');
        if (path ? !QFileInfo::exists(command)
                 : QStandardPaths::findExecutable(command, searchPath).isEmpty()) {
            log_(QStringLiteral("worker candidate missing: %1").arg(command));
            continue;
        }
        log_(QStringLiteral("spawning worker: %1 %2")
                 .arg((QStringList{command} + arguments).join(' '), workerArguments.join(' ')));
        std::exception_ptr failure;
        std::shared_ptr<WorkerClient> client;
        try {
            client = co_await _start(command, arguments);
        } catch (...) {
            failure = std::current_exception();
        }
        if (client)
            co_return client;
        lastError = errorText(failure);
    }
    throw TextError(failureText(lastError));
}

QCoro::Task<std::shared_ptr<WorkerClient>> WorkerProcess::_start(QString command,
                                                                 QStringList arguments) {
    QPointer<WorkerRun> run = new WorkerRun;
    run->process.setProgram(command);
    run->process.setArguments(arguments + workerArguments);
    run->process.setProcessEnvironment(run->family->marked(environment_));
    // A group of its own, so that ending the group ends the helpers it starts too.
    run->process.setChildProcessModifier([] { ::setpgid(0, 0); });
    current_ = run;
    run->startedAt = clock_.now();
    _watch(run);
    Timer deadline = clock_.start(announceWait_, [run, this] {
        if (run)
            run->settle(std::nullopt, QStringLiteral("worker did not announce within %1 s")
                                          .arg(announceWait_.count() / 1000.0));
    });
    run->process.start();
    auto settled = run->until([run] { return !run || run->settled(); });
    co_await std::move(settled);
    deadline.cancel();

    std::optional<QString> failure = run ? run->failure : QStringLiteral("worker went away");
    if (run && run->announcement) {
        const QString url = jsonText(*run->announcement, "url");
        const QString token = jsonText(*run->announcement, "token");
        if (url.isEmpty() || token.isEmpty()) {
            failure = QStringLiteral("worker announced no control url and token");
        } else if (!isLoopbackUrl(url)) {
            addSecret_(token); // unused, yet its held output, logged below, may show it
            failure =
                QStringLiteral("worker announced a control url off this machine: %1").arg(url);
        } else {
            std::shared_ptr<WorkerClient> client = _use(url, token);
            _release(run);
            co_return client;
        }
    }
    if (run)
        co_await _giveUp(run);
    throw TextError(*failure);
}

void WorkerProcess::_watch(WorkerRun* run) {
    const std::weak_ptr<bool> alive = alive_;
    QObject::connect(&run->process, &QProcess::started, run, [=, this] {
        const pid_t pid = pid_t(run->process.processId());
        if (::getpgid(pid) == pid)
            run->group = pid;
        run->family->setRoot(pid);
        if (!alive.expired()) { // a candidate that did start is the one whose errors count now
            latest_ = run;
            stderrTail_.clear();
        }
    });
    QObject::connect(&run->process, &QProcess::readyReadStandardOutput, run, [=, this] {
        if (!alive.expired())
            _readOutput(run, false);
    });
    QObject::connect(&run->process, &QProcess::readyReadStandardError, run, [=, this] {
        if (!alive.expired())
            _readErrors(run, false);
    });
    QObject::connect(&run->process, &QProcess::finished, run,
                     [=, this](int code, QProcess::ExitStatus status) {
                         if (!alive.expired()) {
                             _exited(run, status == QProcess::NormalExit ? code : -1);
                         } else { // its owner is gone; only a dispose may still wait for it
                             run->wake();
                             run->deleteLater();
                         }
                     });
    QObject::connect(&run->process, &QProcess::errorOccurred, run, [=](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        run->settle(std::nullopt, QStringLiteral("could not start %1: %2")
                                      .arg(run->process.program(), run->process.errorString()));
        run->deleteLater();
    });
}

void WorkerProcess::_readOutput(WorkerRun* run, bool all) {
    for (const QString& line : run->out.read(run->process.readAllStandardOutput(), all)) {
        if (!run->announcement && line.startsWith(QLatin1Char('{'))) {
            // Structured lines before the announcement are never logged.
            const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
            if (jsonText(event, "event") == QLatin1String("control"))
                run->settle(event, std::nullopt);
            continue;
        }
        _line(run, false, line);
    }
}

void WorkerProcess::_readErrors(WorkerRun* run, bool all) {
    for (const QString& line : run->err.read(run->process.readAllStandardError(), all))
        _line(run, true, line);
}

void WorkerProcess::_line(WorkerRun* run, bool fromStderr, const QString& line) {
    if (run->holding) {
        run->held.append({fromStderr, line});
        if (run->held.size() > WorkerRun::maxHeld) { // a flood before announcing stays bounded
            run->held.removeFirst();
            ++run->heldDropped;
        }
        return;
    }
    if (fromStderr && run == latest_) {
        stderrTail_ << line;
        while (stderrTail_.size() > tailSize)
            stderrTail_.removeFirst();
    }
    log_(QStringLiteral("[worker] %1").arg(line));
}

void WorkerProcess::_release(WorkerRun* run) {
    run->holding = false;
    if (const int dropped = std::exchange(run->heldDropped, 0))
        log_(QStringLiteral("[worker] … %1 earlier lines not kept").arg(dropped));
    for (const auto& [fromStderr, line] : std::exchange(run->held, {}))
        _line(run, fromStderr, line);
}

void WorkerProcess::_exited(WorkerRun* run, int code) {
    _readOutput(run, true);
    _readErrors(run, true);
    _release(run); // no token will come now
    const milliseconds ranFor(run->startedAt.msecsTo(clock_.now()));
    log_(QStringLiteral("worker exited (%1) after %2 s%3")
             .arg(code)
             .arg(ranFor.count() / 1000)
             .arg(current_ == run ? QString() : QStringLiteral(" (stopped by the app)")));
    // Decided before the failed wait below lets the start give the run up: an exit before
    // announcing is not one the program caused, so it reaches the owner too.
    const bool wasCurrent = current_ == run;
    if (wasCurrent)
        current_ = nullptr;
    // Its error output is all read by now; the failed wait below may start the next
    // candidate at once, which empties the tail.
    const QStringList tail = stderrTail_;
    if (!run->announcement) {
        const std::optional<QString> last =
            run == latest_ ? lastNonBlank(stderrTail_) : std::nullopt;
        run->settle(std::nullopt, QStringLiteral("worker exited with %1 before announcing%2")
                                      .arg(code)
                                      .arg(last ? ": " + *last : QString()));
    }
    if (wasCurrent)
        _reportExit(code, ranFor, tail);
    run->wake();
    run->deleteLater();
}

QCoro::Task<> WorkerProcess::_reportExit(int code, milliseconds ranFor, QStringList tail) {
    const std::weak_ptr<bool> alive = alive_;
    auto drain = clock_.sleep(exitDrain); // the owner hears of the exit a moment later
    co_await std::move(drain);
    if (!alive.expired())
        onExit_(code, ranFor, tail);
}

QCoro::Task<> WorkerProcess::_giveUp(QPointer<WorkerRun> run) {
    if (current_ == run)
        current_ = nullptr;
    _release(run); // no token will come now
    co_await endGroup(run, run->group, run->family, clock_, patience_);
}

QCoro::Task<> WorkerProcess::dispose(std::shared_ptr<WorkerClient> client) {
    ++disposals_;
    QPointer<WorkerRun> run = current_;
    if (!run)
        co_return;
    current_ = nullptr;
    // Nothing of `this` is used after the quit request: a dispose that is not waited for may
    // outlive this object, and still ends the process.
    const pid_t group = run->group;
    const std::shared_ptr<ProcessFamily> family = run->family;
    family->members(); // looked at while they are still below it, before it quits
    Clock& clock = clock_;
    const milliseconds patience = patience_;
    if (client) {
        try {
            co_await client->quit(patience);
        } catch (...) {
            // Ended below regardless.
        }
    }
    // Its helpers too, even when it has quit by itself.
    co_await endGroup(run, group, family, clock, patience);
}
