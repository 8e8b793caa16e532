/*
 * Puts the app's sign-in interface on top of the auth client. Calls to send or verify a code pass
 * through a wrapper that translates the client's exceptions into the few failure kinds the app
 * knows, while sign-in state is read straight from the client's current session, so none is kept
 * here. Changes of that session reach the app's listener through a queued connection, which exists
 * between init() and dispose().
 */
#include "auth/supabase_auth_port.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
// Turns an empty text into "no value", so callers need not tell a missing e-mail or token from a
// blank one.
std::optional<QString> presentText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// The wait the service asks for ("... after 37 seconds."), or a minute when it names none; a
// number too long to read is as long as any wait shown.
int waitSecondsIn(const QString& message) {
    // Compiled once and shared by later calls.
    static const QRegularExpression seconds(QStringLiteral("(\\d+)\\s*second"));
    const QRegularExpressionMatch match = seconds.match(message);
    if (!match.hasMatch())
        return 60;
    bool read = false;
    const qulonglong asked = match.captured(1).toULongLong(&read);
    // The cap is applied before the cast, so the value fits an int: 37 stays 37, 7200 becomes
    // 3600, and digits too many for 64 bits also give 3600.
    return read ? int(std::min<qulonglong>(asked, longestResendWaitS)) : longestResendWaitS;
}

// A rate limit wins over everything; "invalid" and 403 only mean a bad code while verifying.
AuthFailure failureFor(const AuthApiError& error, bool verifying) {
    // Lower-cased so that the text tests below match whatever capitals the service uses.
    const QString message = error.message().toLower();
    if (error.status() == QLatin1String("429") ||
        error.code().contains(QLatin1String("rate_limit")) ||
        message.contains(QLatin1String("only request this after")))
        return AuthFailure(AuthFailureKind::resendWait, waitSecondsIn(error.message()));
    // When a code is only being requested, "invalid" may concern the e-mail address, so such a
    // refusal falls through to the kinds below.
    if (verifying &&
        (error.code() == QLatin1String("otp_expired") ||
         message.contains(QLatin1String("expired")) || message.contains(QLatin1String("invalid")) ||
         error.status() == QLatin1String("403")))
        return AuthFailure(AuthFailureKind::badCode);
    if (error.status() == QLatin1String("0") ||
        message.contains(QLatin1String("failed host lookup")) ||
        message.contains(QLatin1String("connection")))
        return AuthFailure(AuthFailureKind::offline);
    return AuthFailure(AuthFailureKind::other);
}

// Owns the call it awaits, so the task lives in this coroutine's frame until it has finished.
QCoro::Task<> withFailuresMapped(QCoro::Task<> call, bool verifying) {
    std::exception_ptr failure;
    try {
        co_await std::move(call);
    } catch (...) {
        // Only kept here and rethrown after the handler; the pointer keeps the exception alive
        // until then.
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(SupabaseAuthPort::mapFailure(failure, verifying));
}
} // namespace

QString authFailureKindName(AuthFailureKind kind) {
    switch (kind) {
    case AuthFailureKind::offline:
        return QStringLiteral("offline");
    case AuthFailureKind::badCode:
        return QStringLiteral("badCode");
    case AuthFailureKind::resendWait:
        return QStringLiteral("resendWait");
    case AuthFailureKind::other:
        // Shares the return after the switch, which also serves a value outside the enumeration.
        // There is no default label, so a compiler can warn when a new kind is not handled.
        break;
    }
    return QStringLiteral("other");
}

AuthFailure::AuthFailure(AuthFailureKind kind, std::optional<int> waitSeconds)
    : TextError(QStringLiteral("AuthFailure(AuthFailureKind.%1%2)")
                    .arg(authFailureKindName(kind),
                         waitSeconds ? QStringLiteral(", %1 s").arg(*waitSeconds) : QString())),
      kind_(kind), waitSeconds_(waitSeconds) {}

SupabaseAuthPort::SupabaseAuthPort(std::shared_ptr<AuthClient> client)
    : client_(std::move(client)) {}

SupabaseAuthPort::~SupabaseAuthPort() {
    dispose();
}

QCoro::Task<> SupabaseAuthPort::init() {
    // A live connection makes a second call do nothing. After dispose() the connection is empty,
    // so init() would subscribe again.
    if (!subscription_)
        // Queued: the listener runs from the event loop, after the sign-in or sign-out step
        // that caused it has finished.
        subscription_ = QObject::connect(
            client_.get(), &AuthClient::authStateChanged, &events_,
            [this] {
                // Calls a copy, so a listener that replaces itself through setChangeListener()
                // does not destroy the function that is running. With none set, the event is
                // dropped.
                if (const ChangeListener listener = listener_)
                    listener();
            },
            Qt::QueuedConnection);
    co_return;
}

bool SupabaseAuthPort::isSignedIn() const {
    return client_->currentSession().has_value();
}

std::optional<QString> SupabaseAuthPort::email() const {
    const auto& session = client_->currentSession();
    return session ? presentText(session->email) : std::nullopt;
}

std::optional<QString> SupabaseAuthPort::accessToken() const {
    const auto& session = client_->currentSession();
    return session ? presentText(session->accessToken) : std::nullopt;
}

QCoro::Task<> SupabaseAuthPort::sendEmailOtp(QString email) {
    // Spaces around typed or pasted input are removed here, before the client builds the request.
    return withFailuresMapped(client_->signInWithOtp(email.trimmed()), false);
}

QCoro::Task<> SupabaseAuthPort::verifyEmailOtp(QString email, QString code) {
    return withFailuresMapped(client_->verifyOtp(email.trimmed(), code.trimmed()), true);
}

QCoro::Task<> SupabaseAuthPort::signOut() {
    // Not wrapped like the two calls above: a failure arrives just as the client raised it.
    return client_->signOut();
}

void SupabaseAuthPort::dispose() {
    // Disconnecting an empty connection does nothing, so the destructor may call this again after
    // an explicit dispose().
    QObject::disconnect(subscription_);
    subscription_ = QMetaObject::Connection();
}

// Rethrowing is how the stored exception's type is found. The verifying flag matters only for a
// refusal by the service; a gateway error, a transport failure or a timeout is offline either way.
std::exception_ptr SupabaseAuthPort::mapFailure(std::exception_ptr failure, bool verifying) {
    try {
        std::rethrow_exception(failure);
    } catch (const AuthRetryableFetchError&) {
        return std::make_exception_ptr(AuthFailure(AuthFailureKind::offline));
    } catch (const AuthApiError& error) {
        return std::make_exception_ptr(failureFor(error, verifying));
    } catch (const TransportError&) {
        return std::make_exception_ptr(AuthFailure(AuthFailureKind::offline));
    } catch (const TimeoutError&) {
        return std::make_exception_ptr(AuthFailure(AuthFailureKind::offline));
    } catch (...) {
        // The same pointer goes back, so an unrecognised error keeps its type and text.
        return failure;
    }
}
