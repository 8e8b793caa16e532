#pragma once

#include "base/errors.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

enum class AuthFailureKind {
    offline,    // the auth service could not be reached
    badCode,    // the code entered is wrong or has expired (only when verifying)
    resendWait, // no new code yet; waitSeconds says how long to wait
    other,      // any other refusal
};

QString authFailureKindName(AuthFailureKind kind);

// The longest wait for a new code the app counts down; a longer one asked for is held to it, so
// that the person is never told to come back in years.
inline constexpr int longestResendWaitS = 3600;

// A sign-in failure the app recognises. Text form: "AuthFailure(AuthFailureKind.resendWait, 37 s)".
class AuthFailure : public TextError {
public:
    explicit AuthFailure(AuthFailureKind kind, std::optional<int> waitSeconds = std::nullopt);
    AuthFailureKind kind() const { return kind_; }
    // Present only for resendWait.
    std::optional<int> waitSeconds() const { return waitSeconds_; }

private:
    AuthFailureKind kind_;
    std::optional<int> waitSeconds_;
};

// Sign-in by an e-mailed one-time code: the app's one way to the auth service.
class AuthPort {
public:
    using ChangeListener = std::function<void()>;

    virtual ~AuthPort() = default;

    // Subscribes once to the auth client's state changes; a second call does nothing.
    virtual QCoro::Task<> init() = 0;
    // Run on every sign-in and sign-out.
    virtual void setChangeListener(ChangeListener listener) = 0;
    virtual bool isSignedIn() const = 0;
    virtual std::optional<QString> email() const = 0;
    virtual std::optional<QString> accessToken() const = 0;
    // Both raise AuthFailure for the failures they recognise and pass any other on.
    virtual QCoro::Task<> sendEmailOtp(QString email) = 0;
    virtual QCoro::Task<> verifyEmailOtp(QString email, QString code) = 0;
    virtual QCoro::Task<> signOut() = 0;
    // Cancels the subscription.
    virtual void dispose() = 0;
};
