#pragma once

#include "base/errors.h"

#include <QString>

// A failure of the open-at-login facility; the code "unavailable" means this system has none.
class LoginItemError : public TextError {
public:
    LoginItemError(QString code, QString text)
        : TextError(std::move(text)), code_(std::move(code)) {}
    QString code() const { return code_; }

private:
    QString code_;
};

// The platform's open-at-login facility for this application.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // Both raise LoginItemError.
    virtual void enable() = 0;
    virtual void disable() = 0;
};

// Where no facility can be reached from here: every call says "unavailable", so that the login
// agent takes its place.
class UnavailableLoginItem : public LoginItem {
public:
    void enable() override;
    void disable() override;
};
