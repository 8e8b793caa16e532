#pragma once

#include "platform/process_runner.h"
#include "platform/wake_time.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

inline const QString agentLabelPrefix = QStringLiteral("com.velquor.tessil.");
inline const QString wakeLabel = QStringLiteral("com.velquor.tessil.wake");
inline const QString loginLabel = QStringLiteral("com.velquor.tessil.login");

// Raises std::invalid_argument for a label outside agentLabelPrefix, so that nothing here ever
// writes, loads or removes another program's agent.
void checkAgentLabel(const QString& label);

// The text of an agent's file: the lines, each ending in a newline.
QByteArray agentFileText(const QStringList& lines);

// How a step of the agents ended. `failure` says in a few words why it was not done; it is none
// when the step was done or skipped on purpose (a sandboxed build).
struct AgentOutcome {
    bool done = false;
    std::optional<QString> failure;
};

// The agents that open the application before each service and, where the platform's
// open-at-login facility is unavailable, at login. Lines go to the debug console.
class WakeAgent {
public:
    using Log = std::function<void(const QString&)>;
    static Log debugConsole();

    WakeAgent(QProcessEnvironment environment, std::shared_ptr<ProcessRunner> runner, Log log);
    virtual ~WakeAgent() = default;

    // None raises. A wake or login agent that cannot be loaded leaves no file behind, unless the
    // system loads what it finds at the next login.
    QCoro::Task<AgentOutcome> sync(QList<WakeTime> times);
    QCoro::Task<AgentOutcome> removeAll();
    // Done when the login agent is in place for the next login.
    QCoro::Task<AgentOutcome> installLoginAgent();

    bool sandboxed() const;

protected:
    using Files = QList<QPair<QString, QByteArray>>; // path, content
    // Done once before the steps of sync and removeAll.
    virtual QCoro::Task<> _begin() { co_return; }
    // Stops the agent; its failures are the caller's to ignore.
    virtual QCoro::Task<> _unload(QString label) = 0;
    struct Loaded {
        int exitCode = 0;
        QString failure; // why, when the exit code is not 0
    };
    // Loads the agent whose files were just written.
    virtual QCoro::Task<Loaded> _load(QString label) = 0;
    // Readies the written login agent for the next login; raises TextError with the reason.
    virtual QCoro::Task<> _armLoginAgent() { co_return; }
    // Whether the system loads the agent files it finds at the next login: then a file that
    // could not be loaded now still does its work later, and stays.
    virtual bool _loadedAtNextLogin() const { return false; }
    virtual Files _wakeFiles(const QList<WakeTime>& times) const = 0;
    virtual Files _loginFiles() const = 0;
    // Every file of the agent, for removal.
    virtual QStringList _paths(const QString& label) const = 0;

    QCoro::Task<ProcessResult> _run(QString program, QStringList arguments);
    const QProcessEnvironment& environment() const { return environment_; }

private:
    using Steps = std::function<QCoro::Task<AgentOutcome>(QStringList& written)>;
    // Runs the steps of one of the agent's calls, unless this is a sandboxed build. When they
    // raise it logs "<agent>: <failed> (why)", removes again what they wrote for the label (see
    // _removeInert) and gives the failure.
    QCoro::Task<AgentOutcome> _attempt(QString agent, QString failed, QString label, Steps steps);
    QCoro::Task<AgentOutcome> _syncSteps(QList<WakeTime> times, QStringList& written);
    QCoro::Task<AgentOutcome> _removeSteps();
    QCoro::Task<AgentOutcome> _loginSteps(QStringList& written);
    bool _skipped(const QString& what);
    QCoro::Task<> _unloadQuietly(QString label);
    // Writes the files in turn, each one's path into `written` once it is in place.
    static void _write(const Files& files, QStringList& written);
    // Removes the files written for an agent that could not be loaded, unless they stay; a file
    // this run did not write (one that was refused) is left alone.
    void _removeInert(const QString& label, const QStringList& written);

    QProcessEnvironment environment_;
    std::shared_ptr<ProcessRunner> runner_;
    Log log_;
};
