#pragma once

#include "base/errors.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <qcoro/qcorotask.h>

// A named channel to the native side of the application, carrying standard codec values (maps,
// lists, texts, numbers, booleans) both ways.
class MethodChannel {
public:
    using CallHandler = std::function<void(const QString& method, const QVariant& arguments)>;

    virtual ~MethodChannel() = default;
    // The native side's reply (invalid when it gave none). Raises MissingHandler when nothing
    // on the native side listens on the channel, another TextError when the call failed there.
    virtual QCoro::Task<QVariant> invoke(QString method, QVariant arguments = {}) = 0;
    // Calls from the native side; one handler per channel.
    virtual void setCallHandler(CallHandler handler) = 0;
};

// The native side has no handler for the channel: that facility is absent on this computer.
class MissingHandler : public TextError {
public:
    using TextError::TextError;
};

// A build with no native side (Linux): every call finds no handler, so each facility behind a
// channel is off, and nothing ever calls in.
class AbsentChannel : public MethodChannel {
public:
    explicit AbsentChannel(QString name) : name_(std::move(name)) {}
    QCoro::Task<QVariant> invoke(QString method, QVariant arguments = {}) override;
    void setCallHandler(CallHandler) override {}

private:
    QString name_;
};
