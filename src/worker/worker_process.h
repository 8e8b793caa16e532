#pragma once

#include "base/clock.h"
#include "platform/process_family.h"
#include "worker/worker_link.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <optional>
#include <sys/types.h>

// Splits a stream into lines as it is read. A line keeps at most maxLineBytes; the rest of a
// longer one is counted and dropped as it arrives, so that a line without end costs no memory.
class LineReader {
public:
    static constexpr qsizetype maxLineBytes = 16 * 1024;

    // The lines that `data` completes; with `all`, the unfinished one too.
    QStringList read(QByteArrayView data, bool all);

private:
    QString _finish();

    QByteArray line_;
    qint64 dropped_ = 0;
};

// One started copy of the service: its process, its output read into lines, and whether it
// has announced its control URL and token yet.
class WorkerRun : public QObject {
    Q_OBJECT
public:
    QProcess process;
    QDateTime startedAt;
    pid_t group = 0; // the process group it leads, once started in one
    // Its helpers, those that left the group too; kept by whoever ends them after the run.
    std::shared_ptr<ProcessFamily> family = std::make_shared<ProcessFamily>();
    std::optional<QJsonObject> announcement;
    std::optional<QString> failure; // why it will not announce
    LineReader out, err;
    // Output waits here until the token is known, so that the log can hide it.
    bool holding = true;
    QList<std::pair<bool, QString>> held; // (from stderr, line), the newest maxHeld of them
    int heldDropped = 0;
    static constexpr qsizetype maxHeld = 500;

    // Announced or failed: wakes the coroutine waiting for that, at once.
    void settle(std::optional<QJsonObject> announced, std::optional<QString> failed);
    bool settled() const { return announcement || failure; }
    // Its process has ended, or never started.
    bool over() const { return process.state() == QProcess::NotRunning; }

    // auto ready = run->until(condition); co_await std::move(ready); resumes when settle() or
    // wake() finds the condition true. Several coroutines may wait on one run (a start waiting
    // for the announcement while dispose waits for the end).
    auto until(std::function<bool()> ready) {
        struct Awaiter {
            WorkerRun* run;
            std::function<bool()> ready;
            bool await_ready() const { return ready(); }
            void await_suspend(std::coroutine_handle<> h) { run->waiters_.append({h, ready}); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this, std::move(ready)};
    }
    // Resumes the waiters whose condition now holds.
    void wake();

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        std::function<bool()> ready;
    };
    QList<Waiter> waiters_;
};

// Finds the service: the environment's control URL and token first, then a running copy
// through the control file, then a new copy started from the candidates.
class WorkerProcess : public WorkerLink {
public:
    using ExitCallback = std::function<void(int code, milliseconds ranFor, QStringList tail)>;
    using SecretCallback = std::function<void(const QString&)>;
    using LogSink = std::function<void(const QString&)>;

    static constexpr int tailSize = 50;
    static constexpr milliseconds attachLimit{2000};
    static constexpr milliseconds announceLimit{30'000};
    static constexpr milliseconds quitLimit{3000};
    static constexpr milliseconds exitDrain{50};

    // patience: how long a quit request, and then each signal that ends a copy, is given.
    WorkerProcess(ExitCallback onExit, SecretCallback addSecret, LogSink log,
                  QProcessEnvironment environment, Clock& clock,
                  milliseconds announceWait = announceLimit, milliseconds patience = quitLimit);
    ~WorkerProcess() override;

    QCoro::Task<std::shared_ptr<WorkerClient>> connect() override;
    // A copy that already runs: the environment's, else the control file's once it answers;
    // none when neither is there. Starts nothing.
    QCoro::Task<std::shared_ptr<WorkerClient>> attach();
    QCoro::Task<> dispose(std::shared_ptr<WorkerClient> client = nullptr) override;
    QStringList stderrTail() const override { return stderrTail_; }
    bool startedService() const override { return current_ != nullptr; }

    QString controlFile() const;
    static constexpr qint64 controlFileLimit = 64 * 1024;
    // The control file's content, none when there is no file; raises TextError when it must not
    // be used. The token in it is only as safe as the file: the user's own, which nobody else
    // may write, and small (a link the service left is followed to it).
    static std::optional<QByteArray> readControlFile(const QString& path);
    static QString defaultConfigPath(const QString& home);
    QList<QStringList> _candidates() const;
    std::optional<QString> url() const { return url_; }
    std::optional<QString> token() const { return token_; }
    // The process id of the copy this object started and still runs, if any.
    std::optional<qint64> pid() const;

    // The overall failure to start, on three lines.
    static QString failureText(const QString& lastError);
    // Only a control URL on this machine may be given the token.
    static bool isLoopbackUrl(const QString& url);

private:
    QString _home(const QString& fallback) const;
    std::shared_ptr<WorkerClient> _use(QString url, QString token);
    QCoro::Task<std::shared_ptr<WorkerClient>> _attachExisting();
    QCoro::Task<std::shared_ptr<WorkerClient>> _spawn();
    QCoro::Task<std::shared_ptr<WorkerClient>> _start(QString command, QStringList arguments);
    void _watch(WorkerRun* run);
    void _readOutput(WorkerRun* run, bool all);
    void _readErrors(WorkerRun* run, bool all);
    void _line(WorkerRun* run, bool fromStderr, const QString& line);
    void _release(WorkerRun* run);
    void _exited(WorkerRun* run, int code);
    QCoro::Task<> _reportExit(int code, milliseconds ranFor, QStringList tail);
    QCoro::Task<> _giveUp(QPointer<WorkerRun> run);

    ExitCallback onExit_;
    SecretCallback addSecret_;
    LogSink log_;
    QProcessEnvironment environment_;
    bool warnedRemoteControl_ = false;
    Clock& clock_;
    milliseconds announceWait_;
    milliseconds patience_;
    QStringList stderrTail_;
    QPointer<WorkerRun> current_;
    QPointer<WorkerRun> latest_; // the run whose error output the tail holds
    std::optional<QString> url_;
    std::optional<QString> token_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int disposals_ = 0; // a start under way tries no further candidate after a dispose
};
