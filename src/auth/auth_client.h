#pragma once

#include "base/clock.h"
#include "base/errors.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class HttpSession;

// The signed-in session. It lives in memory only: the app signs out at every start anyway, and
// no token is ever stored.
struct AuthSession {
    QString accessToken;
    QString refreshToken;
    QString email;
};

enum class AuthEvent { signedIn, signedOut };

// The auth service refused a request. Each member may be empty when the answer did not say.
class AuthApiError : public TextError {
public:
    AuthApiError(QString message, QString status, QString code);
    QString message() const { return message_; }
    QString status() const { return status_; }
    QString code() const { return code_; }

private:
    QString message_;
    QString status_;
    QString code_;
};

// The auth service's gateway could not reach it for now (HTTP 502, 503 or 504); worth retrying.
class AuthRetryableFetchError : public TextError {
public:
    using TextError::TextError;
};

// The auth service's e-mail one-time-code flow over its REST interface, under
// {project}/auth/v1. Every request carries the "apikey" header.
class AuthClient : public QObject {
    Q_OBJECT
public:
    static constexpr milliseconds requestLimit{30'000};

    // addSecret: told every token as soon as it is known, so that no log line shows it.
    AuthClient(QString projectUrl, QString anonKey, std::function<void(const QString&)> addSecret,
               Clock& clock = SystemClock::instance(), milliseconds limit = requestLimit);

    const std::optional<AuthSession>& currentSession() const { return session_; }

    // Asks for a code to be e-mailed; the service creates the account when the address is new.
    QCoro::Task<> signInWithOtp(QString email);
    // Exchanges the code for a session and reports signedIn.
    QCoro::Task<> verifyOtp(QString email, QString token);
    // Ends the session here at once and reports signedOut, then ends it at the service; a failure
    // of that last step is raised, but nothing of the session is kept.
    QCoro::Task<> signOut();

signals:
    void authStateChanged(AuthEvent event);

private:
    // One POST under the base URL: the answer object, or the error it stands for.
    QCoro::Task<QJsonObject> _post(QString path, QByteArray body, QString bearer = {});

    QString baseUrl_;
    QString anonKey_;
    std::function<void(const QString&)> addSecret_;
    milliseconds limit_;
    std::shared_ptr<HttpSession> http_;
    std::optional<AuthSession> session_;
};
