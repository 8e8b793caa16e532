#pragma once

#include "worker/errors.h"

// An error reported by the cloud account function; its message is meant for the operator.
class SeatError : public TextError {
public:
    SeatError(QString message, int status, QString code = {})
        : TextError(message), message_(std::move(message)), status_(status),
          code_(std::move(code)) {}
    QString message() const { return message_; }
    int status() const { return status_; }
    QString code() const { return code_; }

private:
    QString message_;
    int status_;
    QString code_;
};
