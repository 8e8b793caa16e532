#include "platform/mic_access.h"

#include <QAudioDevice>
#include <QMediaDevices>

ChannelMicAccess::ChannelMicAccess(std::shared_ptr<MethodChannel> channel)
    : channel_(std::move(channel)) {}

QCoro::Task<QString> ChannelMicAccess::status() {
    return _ask(QStringLiteral("status"));
}

QCoro::Task<QString> ChannelMicAccess::request() {
    return _ask(QStringLiteral("request"));
}

QCoro::Task<QString> ChannelMicAccess::_ask(QString method) {
    QVariant reply;
    try {
        auto call = channel_->invoke(method);
        reply = co_await std::move(call);
    } catch (...) {
        // No handler, a native error: the same as no answer.
    }
    const QString state = reply.typeId() == QMetaType::QString ? reply.toString() : QString();
    co_return state.isEmpty() ? MicState::unknown : state;
}

DeviceMicAccess::DeviceMicAccess(Inputs inputs) : inputs_(std::move(inputs)) {}

QCoro::Task<QString> DeviceMicAccess::status() {
    co_return inputs_().isEmpty() ? noInputDevice : MicState::granted;
}

QCoro::Task<QString> DeviceMicAccess::request() {
    return status();
}

QStringList DeviceMicAccess::systemAudioInputs() {
    QStringList names;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        names << device.description();
    return names;
}
