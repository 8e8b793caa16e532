#include "worker/worker_process.h"

#include "net/errors.h"
#include "net/json_read.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QUrl>

namespace {
const QStringList workerArguments{"worker", "--control-port", "0", "--exit-with-parent"};

// Complete lines taken from the front of the buffer; with `all`, the rest too.
QStringList takeLines(QByteArray& buffer, bool all) {
    QStringList lines;
    qsizetype end;
    while ((end = buffer.indexOf('\n')) >= 0) {
        lines << QString::fromUtf8(buffer.left(end)).remove(QLatin1Char('\r'));
        buffer.remove(0, end + 1);
    }
    if (all && !buffer.isEmpty()) {
        lines << QString::fromUtf8(buffer);
        buffer.clear();
    }
    return lines;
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

void WorkerRun::end() {
    ended = true;
    wake();
}

void WorkerRun::stop() {
    if (process.state() == QProcess::NotRunning)
        deleteLater();
    else
        process.terminate();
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
                             milliseconds announceWait)
    : onExit_(std::move(onExit)), addSecret_(std::move(addSecret)), log_(std::move(log)),
      environment_(std::move(environment)), clock_(clock), announceWait_(announceWait) {}

WorkerProcess::~WorkerProcess() {
    if (WorkerRun* run = current_.data()) {
        run->process.disconnect(); // its end, while it is killed below, is news to no one
        delete run;                // a process of ours does not outlive us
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
    if (environment_.contains("VQTESSIL_CONTROL_URL") &&
        environment_.contains("VQTESSIL_CONTROL_TOKEN"))
        co_return _use(environment_.value("VQTESSIL_CONTROL_URL"),
                       environment_.value("VQTESSIL_CONTROL_TOKEN"));
    if (auto attached = co_await _attachExisting())
        co_return attached;
    co_return co_await _spawn();
}

QCoro::Task<std::shared_ptr<WorkerClient>> WorkerProcess::_attachExisting() {
    QFile file(controlFile());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        co_return std::shared_ptr<WorkerClient>();
    const QJsonObject control = QJsonDocument::fromJson(file.readAll()).object();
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
        if ((command.contains('/') || command.contains('\\')) && !QFileInfo::exists(command)) {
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
    run->process.setProcessEnvironment(environment_);
    current_ = run;
    latest_ = run;
    run->startedAt = clock_.now();
    stderrTail_.clear();
    _watch(run);
    Timer deadline = clock_.start(announceWait_, [run, this] {
        if (run)
            run->settle(std::nullopt, QStringLiteral("worker did not announce within %1 s")
                                          .arg(announceWait_.count() / 1000.0));
    });
    run->process.start();
    // Awaiters are named: GCC 12 destroys a lambda temporary inside co_await twice.
    auto settled = run->until([run] { return !run || run->settled(); });
    co_await std::move(settled);
    deadline.cancel();

    std::optional<QString> failure = run ? run->failure : QStringLiteral("worker went away");
    if (run && run->announcement) {
        const QString url = jsonText(*run->announcement, "url");
        const QString token = jsonText(*run->announcement, "token");
        if (url.isEmpty() || token.isEmpty())
            failure = QStringLiteral("worker announced no control url and token");
        else if (!isLoopbackUrl(url))
            failure =
                QStringLiteral("worker announced a control url off this machine: %1").arg(url);
        else
            co_return _use(url, token);
    }
    if (run)
        _giveUp(run);
    throw TextError(*failure);
}

void WorkerProcess::_watch(WorkerRun* run) {
    const std::weak_ptr<bool> alive = alive_;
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
                             run->end();
                             run->deleteLater();
                         }
                     });
    QObject::connect(&run->process, &QProcess::errorOccurred, run, [=](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            run->settle(std::nullopt, QStringLiteral("could not start %1: %2")
                                          .arg(run->process.program(), run->process.errorString()));
    });
}

void WorkerProcess::_readOutput(WorkerRun* run, bool all) {
    run->outPending += run->process.readAllStandardOutput();
    for (const QString& line : takeLines(run->outPending, all)) {
        if (!run->announcement && line.startsWith(QLatin1Char('{'))) {
            // Structured lines before the announcement are never logged.
            const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
            if (jsonText(event, "event") == QLatin1String("control"))
                run->settle(event, std::nullopt);
            continue;
        }
        log_(QStringLiteral("[worker] %1").arg(line));
    }
}

void WorkerProcess::_readErrors(WorkerRun* run, bool all) {
    run->errPending += run->process.readAllStandardError();
    for (const QString& line : takeLines(run->errPending, all)) {
        if (run == latest_) {
            stderrTail_ << line;
            while (stderrTail_.size() > tailSize)
                stderrTail_.removeFirst();
        }
        log_(QStringLiteral("[worker] %1").arg(line));
    }
}

void WorkerProcess::_exited(WorkerRun* run, int code) {
    _readOutput(run, true);
    _readErrors(run, true);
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
    run->end();
    run->deleteLater();
}

QCoro::Task<> WorkerProcess::_reportExit(int code, milliseconds ranFor, QStringList tail) {
    const std::weak_ptr<bool> alive = alive_;
    auto drain = clock_.sleep(exitDrain); // the owner hears of the exit a moment later
    co_await std::move(drain);
    if (!alive.expired())
        onExit_(code, ranFor, tail);
}

void WorkerProcess::_giveUp(WorkerRun* run) {
    if (current_ == run)
        current_ = nullptr;
    run->stop();
}

QCoro::Task<> WorkerProcess::dispose(std::shared_ptr<WorkerClient> client) {
    ++disposals_;
    QPointer<WorkerRun> run = current_;
    if (!run)
        co_return;
    current_ = nullptr;
    // Nothing of `this` is used after the quit request: a dispose that is not waited for may
    // outlive this object, and still ends the process.
    Clock& clock = clock_;
    if (client) {
        try {
            co_await client->quit(quitLimit);
        } catch (...) {
            // Terminated below regardless.
        }
    }
    if (!run || run->ended)
        co_return;
    const bool running = run->process.state() != QProcess::NotRunning;
    run->stop();
    if (!running)
        co_return;
    // Wait a little for it to go, so that a quitting program leaves no service behind.
    bool outOfPatience = false;
    Timer patience = clock.start(quitLimit, [run, &outOfPatience] {
        outOfPatience = true;
        if (run)
            run->wake();
    });
    auto gone = run->until([run, &outOfPatience] { return !run || run->ended || outOfPatience; });
    co_await std::move(gone);
}
