#pragma once

#include "platform/wake_agent.h"

// The launchd property lists: one writer, each agent with its own lines.
QByteArray agentPlist(const QString& label, const QStringList& ownLines);
QByteArray wakeAgentPlist(const QList<WakeTime>& times);
QByteArray loginAgentPlist();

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
