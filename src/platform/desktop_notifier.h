#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// A notice on the desktop, for news the operator must not miss while the window is out of
// sight. Showing one never fails its caller.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual void show(const QString& title, const QString& text) = 0;
};

// The desktop's notification server (org.freedesktop.Notifications) over D-Bus. Calls never
// wait for the server; a notice repeated while the last one of its kind is still known replaces
// it instead of stacking, and a missing server is logged once.
class FreedesktopNotifier : public DesktopNotifier {
public:
    // log: none writes to the app log.
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 std::function<void(const QString&)> log = {});
    void show(const QString& title, const QString& text) override;

private:
    void _notify(const QString& title, const QString& text);
    void _failed(const QString& error);

    QDBusConnection bus_;
    std::function<void(const QString&)> log_;
    std::optional<bool> markup_; // whether the server reads the body as markup, once asked
    QHash<QString, uint> shown_; // the server's id of the last notice of each kind
    QSet<QString> waiting_;      // kinds whose last notice the server has not named yet
    QSet<QString> again_;        // of those, the ones told again meanwhile
    bool reportedFailure_ = false;
    QObject pending_; // owns the calls under way, so none answers a notifier that has gone
};
