#pragma once

#include "platform/wake_agent.h"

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
