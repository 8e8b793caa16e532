/*
 * Carries out the cloud account's seat operations. An operation packs its arguments, if it has
 * more than the token, into a JSON body, awaits call() with an action name and wraps the answer in
 * a record. HttpSeatClient provides call() as an HTTP POST and passes the reply through
 * readAnswer(), which either returns an object or throws. Failures therefore reach whoever awaits
 * the operation as exceptions, not as empty results.
 */
#include "worker/seat_client.h"

#include "base/errors.h"
#include "base/json_read.h"
#include "net/http_exchange.h"
#include "worker/seat_error.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// For answers that are worthless without this member: its absence is an error even when the
// request itself succeeded.
QJsonObject objectIn(const QJsonObject& answer, const QString& key) {
    const std::optional<QJsonObject> member = jsonObject(answer, key);
    if (!member)
        throw TextError(QStringLiteral("the cloud account answer has no \"%1\"").arg(key));
    return *member;
}
} // namespace

// Parameters are taken by value here and below, because a reference could dangle once the
// coroutine is suspended.
QCoro::Task<QList<SeatConnection>> SeatClient::listConnections(QString token) {
    co_return recordsIn<SeatConnection>(co_await call(QStringLiteral("list"), token),
                                        QStringLiteral("connections"));
}

QCoro::Task<QList<Membership>> SeatClient::listMemberships(QString token) {
    co_return recordsIn<Membership>(co_await call(QStringLiteral("list_memberships"), token),
                                    QStringLiteral("memberships"));
}

QCoro::Task<Membership> SeatClient::claimCampus(QString token, QString code) {
    // Bodies are built before the wait: GCC 12 cannot keep string literals in a coroutine frame.
    const JsonBody body{{QStringLiteral("code"), code}};
    co_return Membership(objectIn(co_await call(QStringLiteral("claim_campus"), token, body),
                                  QStringLiteral("membership")));
}

QCoro::Task<> SeatClient::revokeConnection(QString token, QString id) {
    const JsonBody body{{QStringLiteral("connection_id"), id}};
    // The answer's content is dropped; returning without an exception is the sign of success.
    co_await call(QStringLiteral("revoke"), token, body);
}

QCoro::Task<AiConnection> SeatClient::connect(QString token, QString code) {
    const JsonBody body{{QStringLiteral("code"), code}};
    co_return AiConnection(objectIn(co_await call(QStringLiteral("connect"), token, body),
                                    QStringLiteral("connection")));
}

QCoro::Task<JoinRequest> SeatClient::joinRequest(QString token, QString code) {
    const JsonBody body{{QStringLiteral("code"), code}};
    // The join operations take the whole answer as the record, unlike claimCampus() and connect(),
    // which unwrap a member.
    co_return JoinRequest(co_await call(QStringLiteral("join_request"), token, body));
}

QCoro::Task<JoinRequest> SeatClient::joinStatus(QString token, QString id) {
    const JsonBody body{{QStringLiteral("request_id"), id}};
    co_return JoinRequest(co_await call(QStringLiteral("join_status"), token, body));
}

QCoro::Task<JoinRequest> SeatClient::joinCancel(QString token, QString id) {
    const JsonBody body{{QStringLiteral("request_id"), id}};
    co_return JoinRequest(co_await call(QStringLiteral("join_cancel"), token, body));
}

HttpSeatClient::HttpSeatClient(QString baseUrl, QString apiKey, Clock& clock, milliseconds limit)
    : baseUrl_(std::move(baseUrl)), apiKey_(std::move(apiKey)), limit_(limit),
      session_(std::make_shared<HttpSession>(clock)) {}

QCoro::Task<QJsonObject> HttpSeatClient::call(QString action, QString token, JsonBody body) {
    // The action becomes the last path segment, "list" giving "/seat/list", so the base URL must
    // not end in a slash.
    QNetworkRequest request(QUrl(baseUrl_ + QStringLiteral("/seat/") + action));
    // The token belongs to the single call, while the API key was fixed at construction and goes
    // with all of them.
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("apikey", apiKey_.toUtf8());
    const HttpReply reply =
        co_await httpExchange(session_, request, "POST", encodeBody(body), limit_);
    co_return readAnswer(reply.status, reply.text);
}

// The body is parsed before the status is looked at, so that an error answer's content can go into
// the SeatError. An error reply with an unreadable body, such as an HTML page, therefore ends as a
// TextError carrying the status.
QJsonObject HttpSeatClient::readAnswer(int status, const QString& text) {
    QJsonObject answer;
    if (!text.trimmed().isEmpty()) { // a blank body is an empty answer too
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8(), &error);
        // Valid JSON that is not an object, such as a list, counts as unreadable too.
        if (error.error != QJsonParseError::NoError || !parsed.isObject())
            throw TextError(QStringLiteral("the cloud account sent an unreadable answer (HTTP %1)")
                                .arg(status));
        answer = parsed.object();
    }
    // A blank body with status 500 gets here as an empty object and still throws; with status 204
    // it is returned as an empty answer.
    if (status >= 400)
        throw SeatError::fromAnswer(status, answer);
    return answer;
}
