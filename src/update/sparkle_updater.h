#pragma once

#include "platform/method_channel.h"
#include "update/native_updater.h"

#include <memory>

// The native update framework behind the "tessil/updater" channel.
class SparkleUpdater : public NativeUpdater {
public:
    using DebugSink = std::function<void(const QString&)>;

    // Installs the channel's call handler at once, so that no early event is lost.
    // debug: none means the debug console.
    explicit SparkleUpdater(std::shared_ptr<MethodChannel> channel, DebugSink debug = {});

    QCoro::Task<bool> start(QString channel, QString feedUrl) override;
    QCoro::Task<> checkNow() override;
    QCoro::Task<bool> installNow() override;
    QCoro::Task<> setQuiet(bool quiet) override;
    void setEventHandler(EventHandler handler) override { handler_ = std::move(handler); }

    // An "event" call's arguments; members that are present are taken as text.
    static UpdaterEvent eventFrom(const QVariant& arguments);

private:
    std::shared_ptr<MethodChannel> channel_;
    DebugSink debug_;
    EventHandler handler_;
};
