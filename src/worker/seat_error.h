#pragma once

#include "base/errors.h"
#include "base/json_read.h"

#include <QJsonObject>

// An answer of the cloud account function with a failure status. The message is meant for the
// operator; callers that react to a particular failure compare `error` and read `body`.
class SeatError : public TextError {
public:
    SeatError(QString message, int status, QString error = QStringLiteral("error"),
              QJsonObject body = {})
        : TextError(message), message_(std::move(message)), status_(status),
          error_(std::move(error)), body_(std::move(body)) {}

    // Built from the whole decoded answer (an empty object for an empty body).
    static SeatError fromAnswer(int status, const QJsonObject& body) {
        const QString fallback =
            asText(body, QStringLiteral("error"), QStringLiteral("Seat request failed"));
        return SeatError(asText(body, QStringLiteral("message"), fallback), status,
                         asText(body, QStringLiteral("error"), QStringLiteral("error")), body);
    }

    QString message() const { return message_; }
    int status() const { return status_; }
    QString error() const { return error_; }
    const QJsonObject& body() const { return body_; }

private:
    QString message_;
    int status_;
    QString error_;
    QJsonObject body_;
};
