#pragma once

#include "auth/auth_port.h"
#include "base/clock.h"
#include "base/json_body.h"
#include "worker/seat_client.h"
#include "worker/seat_error.h"

#include <QHash>
#include <QStringList>

// An auth port in memory: signs in when asked to verify, and tells its listener.
class FakeAuthPort : public AuthPort {
public:
    std::optional<QString> token;
    QString address;
    ChangeListener listener;
    QStringList calls;
    bool initFails = false;
    bool signOutFails = false;
    std::exception_ptr sendFails;   // raised by sendEmailOtp
    std::exception_ptr verifyFails; // raised by verifyEmailOtp, which then signs nobody in

    QCoro::Task<> init() override {
        calls << "init";
        if (initFails)
            throw TransportError("auth service unreachable");
        co_return;
    }
    void setChangeListener(ChangeListener l) override { listener = std::move(l); }
    bool isSignedIn() const override { return token.has_value(); }
    std::optional<QString> email() const override {
        return token ? std::optional(address) : std::nullopt;
    }
    std::optional<QString> accessToken() const override { return token; }
    QCoro::Task<> sendEmailOtp(QString email) override {
        calls << "send " + email;
        if (sendFails)
            std::rethrow_exception(sendFails);
        co_return;
    }
    QCoro::Task<> verifyEmailOtp(QString email, QString code) override {
        calls << "verify " + email + " " + code;
        if (verifyFails)
            std::rethrow_exception(verifyFails);
        signIn(email);
        co_return;
    }
    QCoro::Task<> signOut() override {
        calls << "signOut";
        if (signOutFails)
            throw TransportError("Connection refused");
        token.reset();
        changed();
        co_return;
    }
    void dispose() override { calls << "dispose"; }

    void signIn(const QString& email, const QString& with = "tok-1") {
        address = email;
        token = with;
        changed();
    }
    void changed() {
        if (listener)
            listener();
    }
};

// A cloud account answered in memory after `delay` of virtual time.
class FakeSeatClient : public SeatClient {
public:
    explicit FakeSeatClient(Clock& clock) : clock_(clock) {}
    QHash<QString, QJsonObject> answers; // action → answer
    std::optional<SeatError> failure;    // raised by every action
    // action → bodies of refusals (HTTP 403), one taken by each call while any are left
    QHash<QString, QList<QJsonObject>> refusals;
    milliseconds delay{0};
    QStringList calls; // "list tok-1", "revoke tok-1 {...}"

    QCoro::Task<QJsonObject> call(QString action, QString token, JsonBody body) override {
        calls << action + ' ' + token +
                     (body.isEmpty() ? QString() : ' ' + QString::fromUtf8(encodeBody(body)));
        auto wait = clock_.sleep(delay);
        co_await std::move(wait);
        if (failure)
            throw *failure;
        if (!refusals.value(action).isEmpty())
            throw SeatError::fromAnswer(403, refusals[action].takeFirst());
        co_return answers.value(action);
    }

private:
    Clock& clock_;
};
