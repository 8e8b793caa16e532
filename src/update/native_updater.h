#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// What the native update framework reports: "found", "ready" or "error".
struct UpdaterEvent {
    QString type; // empty when missing
    std::optional<QString> version;
    std::optional<QString> message;
};

// The native update framework as the update policy drives it.
class NativeUpdater {
public:
    using EventHandler = std::function<void(const UpdaterEvent&)>;

    virtual ~NativeUpdater() = default;
    // Whether the framework is enabled; never raises. `channel` and `feedUrl` are empty for the
    // normal channel and the built-in feed.
    virtual QCoro::Task<bool> start(QString channel, QString feedUrl) = 0;
    // These may raise; callers decide what a failure means.
    virtual QCoro::Task<> checkNow() = 0;
    // True when the install is under way and the application is about to be replaced.
    virtual QCoro::Task<bool> installNow() = 0;
    virtual QCoro::Task<> setQuiet(bool quiet) = 0;
    virtual void setEventHandler(EventHandler handler) = 0;
};
