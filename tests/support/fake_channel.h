#pragma once

#include "platform/method_channel.h"

#include <QStringList>

// A channel whose native side answers through `answer`, which may raise.
class FakeChannel : public MethodChannel {
public:
    std::function<QVariant(const QString&)> answer = [](const QString&) { return QVariant(); };
    QStringList calls;
    QList<QVariant> arguments;
    CallHandler handler;

    QCoro::Task<QVariant> invoke(QString method, QVariant args) override {
        calls << method;
        arguments << args;
        co_return answer(method);
    }
    void setCallHandler(CallHandler h) override { handler = std::move(h); }
};
