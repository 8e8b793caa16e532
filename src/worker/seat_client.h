#pragma once

#include "base/clock.h"
#include "worker/cloud_records.h"
#include "worker/records.h"
#include "worker/worker_client.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

class HttpSession;

// The client of the cloud account function. Every action is built here on one transport call,
// so that the wire format lives in one place and a test can stand in for the transport. Every
// action takes the signed-in person's access token; the client keeps no session of its own.
class SeatClient {
public:
    static constexpr milliseconds requestLimit{45'000};

    virtual ~SeatClient() = default;

    // One action: yields the answer object, or raises SeatError for a failure status,
    // TransportError, TimeoutError, or a TextError for an answer that is not a JSON object.
    virtual QCoro::Task<QJsonObject> call(QString action, QString token, JsonBody body = {}) = 0;

    QCoro::Task<QList<SeatConnection>> listConnections(QString token);
    QCoro::Task<QList<Membership>> listMemberships(QString token);
    QCoro::Task<Membership> claimCampus(QString token, QString code);
    QCoro::Task<> revokeConnection(QString token, QString id);
    QCoro::Task<AiConnection> connect(QString token, QString code);
    QCoro::Task<JoinRequest> joinRequest(QString token, QString code);
    QCoro::Task<JoinRequest> joinStatus(QString token, QString id);
    QCoro::Task<JoinRequest> joinCancel(QString token, QString id);
};

// The cloud account function over HTTPS: POST {base}/seat/{action}.
class HttpSeatClient : public SeatClient {
public:
    // baseUrl: the cloud project URL followed by "/functions/v1/mcp".
    HttpSeatClient(QString baseUrl, QString apiKey, Clock& clock = SystemClock::instance(),
                   milliseconds limit = requestLimit);

    QCoro::Task<QJsonObject> call(QString action, QString token, JsonBody body = {}) override;

    // Reading rules for an answer: the object, or the error it stands for.
    static QJsonObject readAnswer(int status, const QString& text);

private:
    QString baseUrl_;
    QString apiKey_;
    milliseconds limit_;
    std::shared_ptr<HttpSession> session_;
};
