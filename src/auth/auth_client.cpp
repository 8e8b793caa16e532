/*
 * Sends the sign-in, verify and sign-out requests as JSON POSTs through one shared helper, which
 * turns error statuses into typed exceptions. A verified code fills the in-memory session, and
 * signing out empties it. In both cases the session is changed first and the signal emitted
 * afterwards, so a directly connected listener sees the new state.
 */
#include "auth/auth_client.h"

#include "base/json_body.h"
#include "base/json_read.h"
#include "net/http_exchange.h"

#include <QJsonDocument>

namespace {
// Message "Token expired" with status "403" and code "otp_expired" gives "Token expired (HTTP 403,
// otp_expired)"; without status and code the message stands alone.
QString joined(const QString& message, const QString& status, const QString& code) {
    QStringList parts;
    if (!status.isEmpty())
        parts << QStringLiteral("HTTP ") + status;
    if (!code.isEmpty())
        parts << code;
    // Both values go into one arg() call, so a "%1" or "%2" inside the service's message is not
    // taken for a placeholder.
    return parts.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, parts.join(", "));
}

// Where the service's answers put the message and the code of a refusal, in order of preference.
const QStringList messageKeys{"msg", "message", "error_description", "error"};
const QStringList codeKeys{"error_code", "code"};

// The first of the members that is present, as text.
QString firstOf(const QJsonObject& answer, const QStringList& keys) {
    // An empty member counts as absent, so the search goes on to the next key.
    for (const QString& key : keys)
        if (const QString text = asText(answer, key); !text.isEmpty())
            return text;
    return {};
}

// Text that is not JSON, or whose top level is not an object, gives an empty object, so an HTML
// error page still leads to an error with its status but no message.
QJsonObject parsedObject(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A session the service no longer knows needs no ending there.
bool sessionGone(const AuthApiError& error) {
    return error.status() == QLatin1String("401") || error.status() == QLatin1String("403") ||
           error.status() == QLatin1String("404");
}
} // namespace

// The base class is initialised first, so joined() reads the parameters before they are moved into
// the members.
AuthApiError::AuthApiError(QString message, QString status, QString code)
    : TextError(joined(message, status, code)), message_(std::move(message)),
      status_(std::move(status)), code_(std::move(code)) {}

AuthClient::AuthClient(QString projectUrl, QString anonKey,
                       std::function<void(const QString&)> addSecret, Clock& clock,
                       milliseconds limit)
    : baseUrl_(std::move(projectUrl) + QStringLiteral("/auth/v1")), anonKey_(std::move(anonKey)),
      addSecret_(std::move(addSecret)), limit_(limit), http_(std::make_shared<HttpSession>(clock)) {
}

// The parameters are taken by value because the coroutine outlives the caller's temporaries once
// it suspends.
QCoro::Task<QJsonObject> AuthClient::_post(QString path, QByteArray body, QString bearer) {
    QNetworkRequest request(QUrl(baseUrl_ + path));
    request.setRawHeader("apikey", anonKey_.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    const HttpReply reply = co_await httpExchange(http_, request, "POST", body, limit_);
    const QJsonObject answer = parsedObject(reply.text);
    // Tested before the general refusal below, which would otherwise catch these too and make them
    // an AuthApiError. A 500 does go there.
    if (reply.status == 502 || reply.status == 503 || reply.status == 504)
        throw AuthRetryableFetchError(
            QStringLiteral("the auth service is unavailable (HTTP %1)").arg(reply.status));
    if (reply.status >= 400)
        throw AuthApiError(firstOf(answer, messageKeys), QString::number(reply.status),
                           firstOf(answer, codeKeys));
    co_return answer;
}

QCoro::Task<> AuthClient::signInWithOtp(QString email) {
    const QByteArray body = encodeBody(
        JsonBody{{QStringLiteral("email"), email}, {QStringLiteral("create_user"), true}});
    co_await _post(QStringLiteral("/otp"), body);
}

QCoro::Task<> AuthClient::verifyOtp(QString email, QString token) {
    const QByteArray body = encodeBody(JsonBody{{QStringLiteral("type"), QStringLiteral("email")},
                                                {QStringLiteral("email"), email},
                                                {QStringLiteral("token"), token}});
    const QJsonObject answer = co_await _post(QStringLiteral("/verify"), body);
    AuthSession session{jsonText(answer, QStringLiteral("access_token")),
                        jsonText(answer, QStringLiteral("refresh_token")),
                        jsonText(jsonObject(answer, QStringLiteral("user")).value_or(QJsonObject()),
                                 QStringLiteral("email"))};
    addSecret_(session.accessToken);
    addSecret_(session.refreshToken);
    // Thrown before session_ is touched, so an earlier session stays in place and no signal is
    // sent.
    if (session.accessToken.isEmpty())
        throw TextError(QStringLiteral("the auth service sent no session"));
    session_ = std::move(session);
    emit authStateChanged(AuthEvent::signedIn);
}

QCoro::Task<> AuthClient::signOut() {
    if (!session_)
        co_return;
    // Copied out before the reset, because the request below still needs it as its bearer token.
    const QString token = session_->accessToken;
    session_.reset();
    emit authStateChanged(AuthEvent::signedOut);
    try {
        // This computer's session only; the person stays signed in elsewhere.
        co_await _post(QStringLiteral("/logout?scope=local"), QByteArray(), token);
    } catch (const AuthApiError& error) {
        // A 401, 403 or 404 counts as success. Anything else, such as a 500 or a timeout, reaches
        // the caller with the local session already gone.
        if (!sessionGone(error))
            throw;
    }
}
