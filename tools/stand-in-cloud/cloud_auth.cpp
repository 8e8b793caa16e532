/*
 * Signs users in by e-mail address and one-time code, holding everything in memory. sendCode()
 * stores a code under the address, verify() trades it for an access token, and userOf() and
 * signOut() then work by that token. Refusals are thrown, while successes are returned as a Reply.
 * Times come from the clock passed in, so both the resend wait and a code's expiry follow it.
 */
#include "cloud_auth.h"

#include "base/clock.h"
#include "stand_in_log.h"

#include <QRandomGenerator>

namespace {
QString addressIn(const QJsonObject& body) {
    return body.value("email").toString().trimmed().toLower();
}

// 32 random bytes become 64 hexadecimal characters.
QByteArray randomToken() {
    QByteArray raw(32, Qt::Uninitialized);
    for (char& byte : raw)
        byte = char(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

Refusal authRefusal(int status, const QString& code, const QString& message) {
    return Refusal{status, {{"code", status}, {"error_code", code}, {"msg", message}}};
}
} // namespace

CloudAuth::CloudAuth(Clock& clock, int codeLifetimeS)
    : clock_(clock), codeLifetimeS_(codeLifetimeS) {}

Reply CloudAuth::sendCode(const QJsonObject& body) {
    const QString address = addressIn(body);
    if (!address.contains('@'))
        throw authRefusal(400, "validation_failed",
                          "Unable to validate email address: invalid format");
    const QDateTime now = clock_.now();
    if (const auto sent = lastSent_.find(address); sent != lastSent_.end()) {
        // With a wait of 60 s, a request 20 s after the last is refused with 40 left, and one
        // after 60 s passes.
        const qint64 left = resendWaitS - sent->secsTo(now);
        if (left > 0)
            throw authRefusal(
                429, "over_email_send_rate_limit",
                QStringLiteral("For security purposes, you can only request this after %1 seconds.")
                    .arg(left));
    }
    // Padded to six digits, so 42 becomes "000042".
    const QString code =
        QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1'000'000), 6, 10, QChar('0'));
    lastSent_.insert(address, now);
    // Replaces a pending code and starts its count of wrong tries at 0.
    codes_.insert(address, Code{code, now.addSecs(codeLifetimeS_)});
    writeStderrLine(QStringLiteral("one-time code for %1: %2").arg(address, code));
    return Reply{200, QJsonObject()};
}

Reply CloudAuth::verify(const QJsonObject& body) {
    if (body.value("type").toString() != QLatin1String("email"))
        throw authRefusal(400, "validation_failed", "Verify requires a verification type");
    const QString address = addressIn(body);
    // One answer for an unknown address, an expired code and a wrong one, so the caller cannot
    // tell them apart.
    const Refusal invalid = authRefusal(403, "otp_expired", "Token has expired or is invalid");
    const auto code = codes_.find(address);
    if (code == codes_.end() || code->expires <= clock_.now())
        throw invalid;
    if (code->code != body.value("token").toString()) {
        // The fifth wrong code erases the entry, after which even the right one is refused.
        if (++code->wrongCodes >= maxWrongCodes) {
            codes_.erase(code);
            writeStderrLine(QStringLiteral("one-time code for %1 void after %2 wrong codes")
                                .arg(address)
                                .arg(maxWrongCodes));
        }
        throw invalid;
    }
    // A code works once.
    codes_.erase(code);
    const QByteArray access = randomToken();
    sessions_.insert(access, address);
    return Reply{200, QJsonObject{{"access_token", QString::fromLatin1(access)},
                                  {"token_type", "bearer"},
                                  {"expires_in", 3600},
                                  {"refresh_token", QString::fromLatin1(randomToken())},
                                  {"user", QJsonObject{{"email", address}}}}};
}

Reply CloudAuth::signOut(const QByteArray& accessToken) {
    if (!sessions_.remove(accessToken))
        throw authRefusal(401, "bad_jwt", "invalid JWT");
    return Reply{204, std::nullopt};
}

std::optional<QString> CloudAuth::userOf(const QByteArray& accessToken) const {
    const auto session = sessions_.find(accessToken);
    return session == sessions_.end() ? std::nullopt : std::optional(*session);
}
