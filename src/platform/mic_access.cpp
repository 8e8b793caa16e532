/*
 * Answers whether the microphone may be used, in one of two ways. The channel variant sends both
 * questions through one helper that turns an exception or an unusable reply into "unknown". The
 * device variant derives its answer from a list of capture devices, fetched afresh on each call,
 * by default parsed from the kernel's sound listing.
 */
#include "platform/mic_access.h"

#include <QFile>
#include <algorithm>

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
    // An invalid reply, one of another type and an empty text all end as "unknown"; other texts
    // pass unchanged.
    const QString state = reply.typeId() == QMetaType::QString ? reply.toString() : QString();
    co_return state.isEmpty() ? MicState::unknown : state;
}

DeviceMicAccess::DeviceMicAccess(Inputs inputs) : inputs_(std::move(inputs)) {}

QCoro::Task<QString> DeviceMicAccess::status() {
    co_return inputs_().isEmpty() ? MicState::noInputDevice : MicState::granted;
}

QCoro::Task<QString> DeviceMicAccess::request() {
    return status();
}

QStringList DeviceMicAccess::systemAudioInputs() {
    QFile list(QStringLiteral("/proc/asound/pcm"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return {}; // no sound cards at all
    return captureDevices(QString::fromUtf8(list.readAll()));
}

// Lines such as "01-00: USB Audio : USB Audio : playback 1 : capture 1".
QStringList DeviceMicAccess::captureDevices(const QString& pcmList) {
    QStringList names;
    for (const QString& line : pcmList.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QStringLiteral(" : "));
        const bool captures = std::any_of(fields.begin(), fields.end(), [](const QString& field) {
            return field.trimmed().startsWith(QStringLiteral("capture "));
        });
        // The colon in "01-00: USB Audio" has no space before it and does not split, so the sample
        // line gives four fields and fields[1] is "USB Audio". A line with playback alone is left
        // out.
        if (captures && fields.size() >= 2)
            names << fields[1].trimmed();
    }
    return names;
}
