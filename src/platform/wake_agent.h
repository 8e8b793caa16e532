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

// The launchd property lists: one writer, each agent with its own lines.
QByteArray agentPlist(const QString& label, const QStringList& ownLines);
QByteArray wakeAgentPlist(const QList<WakeTime>& times);
QByteArray loginAgentPlist();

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

// launchd: property lists in ~/Library/LaunchAgents, loaded into the user's GUI domain.
class LaunchdWakeAgent : public WakeAgent {
public:
    using WakeAgent::WakeAgent;
    QString agentsFolder() const;

protected:
    QCoro::Task<> _begin() override;
    QCoro::Task<> _unload(QString label) override;
    QCoro::Task<Loaded> _load(QString label) override;
    bool _loadedAtNextLogin() const override { return true; }
    Files _wakeFiles(const QList<WakeTime>& times) const override;
    Files _loginFiles() const override;
    QStringList _paths(const QString& label) const override;

private:
    QString _plistPath(const QString& label) const;
    QString uid_;
};

// systemd: a user timer and service that run the executable with "--background".
class SystemdWakeAgent : public WakeAgent {
public:
    static inline const QString systemctl = QStringLiteral("/usr/bin/systemctl");

    SystemdWakeAgent(QProcessEnvironment environment, std::shared_ptr<ProcessRunner> runner,
                     QString executable, Log log);
    QString unitFolder() const;
    // The unit texts for an executable.
    static QByteArray wakeService(const QString& executable);
    static QByteArray wakeTimer(const QList<WakeTime>& times);
    static QByteArray loginService(const QString& executable);

protected:
    QCoro::Task<> _unload(QString label) override;
    QCoro::Task<Loaded> _load(QString label) override;
    QCoro::Task<> _armLoginAgent() override;
    Files _wakeFiles(const QList<WakeTime>& times) const override;
    Files _loginFiles() const override;
    QStringList _paths(const QString& label) const override;

private:
    // The unit that starts the agent: the wake agent's timer, the login agent's service.
    static QString _unitOf(const QString& label);
    // Raises TextError when no unit could start the executable.
    void _checkStartable() const;
    QCoro::Task<Loaded> _systemctl(QStringList arguments);
    // daemon-reload, then enable with the arguments; the first that fails, else done.
    QCoro::Task<Loaded> _reloadAndEnable(QStringList arguments);
    QString executable_;
};
