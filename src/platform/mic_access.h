#pragma once

#include "platform/method_channel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

// The microphone permission states this application itself tells apart; any other state text
// is passed on to the service as it comes.
namespace MicState {
inline const QString granted = QStringLiteral("granted");
inline const QString notDetermined = QStringLiteral("not_determined");
inline const QString unknown = QStringLiteral("unknown"); // also: no answer
// No capture device at all, where access stands and falls with one.
inline const QString noInputDevice = QStringLiteral("no_input_device");
} // namespace MicState

// The system's microphone permission for this application. Never fails: a failure is "unknown".
class MicAccess {
public:
    virtual ~MicAccess() = default;
    virtual QCoro::Task<QString> status() = 0;
    // Prompts the operator while the state is undetermined; yields the resulting state.
    virtual QCoro::Task<QString> request() = 0;
};

// The native side's answer on the "tessil/mic" channel (macOS grants access per application).
class ChannelMicAccess : public MicAccess {
public:
    explicit ChannelMicAccess(std::shared_ptr<MethodChannel> channel);
    QCoro::Task<QString> status() override;
    QCoro::Task<QString> request() override;

private:
    QCoro::Task<QString> _ask(QString method);
    std::shared_ptr<MethodChannel> channel_;
};

// Linux grants every application the microphone: access stands and falls with a capture device,
// so a device plugged in later is reported by the next sync.
class DeviceMicAccess : public MicAccess {
public:
    using Inputs = std::function<QStringList()>; // the capture devices' names

    explicit DeviceMicAccess(Inputs inputs = systemAudioInputs);
    QCoro::Task<QString> status() override;
    // There is nothing to ask for.
    QCoro::Task<QString> request() override;

    // The kernel's capture devices: every audio server (PipeWire, PulseAudio, JACK) sits on them,
    // and reading its list loads no audio library into a program that stays up all week.
    static QStringList systemAudioInputs();
    // The names of the devices in a /proc/asound/pcm listing that can capture.
    static QStringList captureDevices(const QString& pcmList);

private:
    Inputs inputs_;
};
