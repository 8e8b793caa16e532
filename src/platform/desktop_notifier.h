#pragma once

#include <QString>
#include <functional>

// A notice on the desktop, for news the operator must not miss while the window is out of
// sight. Showing one never fails its caller.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual void show(const QString& title, const QString& text) = 0;
};

// The freedesktop notification service through `notify-send`, started and left to finish on
// its own, so the interface never waits for the desktop.
class NotifySendNotifier : public DesktopNotifier {
public:
    // program: none looks for "notify-send" on PATH; log: none writes to the app log.
    explicit NotifySendNotifier(QString program = {}, std::function<void(const QString&)> log = {});
    void show(const QString& title, const QString& text) override;

private:
    QString program_;
    std::function<void(const QString&)> log_;
};
