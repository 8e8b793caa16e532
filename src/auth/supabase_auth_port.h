#pragma once

#include "auth/auth_client.h"
#include "auth/auth_port.h"

#include <QMetaObject>
#include <exception>
#include <memory>

// The auth port over the auth client of the cloud project.
class SupabaseAuthPort : public AuthPort {
public:
    explicit SupabaseAuthPort(std::shared_ptr<AuthClient> client);
    ~SupabaseAuthPort() override;

    QCoro::Task<> init() override;
    void setChangeListener(ChangeListener listener) override { listener_ = std::move(listener); }
    bool isSignedIn() const override;
    std::optional<QString> email() const override;
    std::optional<QString> accessToken() const override;
    QCoro::Task<> sendEmailOtp(QString email) override;
    QCoro::Task<> verifyEmailOtp(QString email, QString code) override;
    QCoro::Task<> signOut() override;
    void dispose() override;

    // What the port raises for a failure of the auth client: an AuthFailure, or the failure itself.
    static std::exception_ptr mapFailure(std::exception_ptr failure, bool verifying);

private:
    std::shared_ptr<AuthClient> client_;
    QMetaObject::Connection subscription_;
    QObject events_; // receives the auth-state events; what is still queued dies with it
    ChangeListener listener_;
};
