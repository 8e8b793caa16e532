#pragma once

#include "base/errors.h"

// The service answered with an error status.
class TessilError : public TextError {
public:
    TessilError(QString message, int status)
        : TextError(QStringLiteral("%1 (HTTP %2)").arg(message, QString::number(status))),
          message_(std::move(message)), status_(status) {}
    QString message() const { return message_; }
    int status() const { return status_; }

private:
    QString message_;
    int status_;
};

// The service refused an action and said why.
class TessilRefused : public TextError {
public:
    explicit TessilRefused(QString reason) : TextError(reason), reason_(std::move(reason)) {}
    QString reason() const { return reason_; }

private:
    QString reason_;
};
