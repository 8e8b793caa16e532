#pragma once

#include "loopback_server.h"

#include <QDateTime>
#include <QHash>
#include <optional>

class Clock;

// The auth service's e-mail one-time-code flow. Codes go to stderr instead of an e-mail;
// sessions live until they are signed out.
class CloudAuth {
public:
    static constexpr int resendWaitS = 60;
    // Wrong codes after which the pending code is void and a new one must be asked for.
    static constexpr int maxWrongCodes = 5;

    CloudAuth(Clock& clock, int codeLifetimeS);

    Reply sendCode(const QJsonObject& body);
    Reply verify(const QJsonObject& body);
    Reply signOut(const QByteArray& accessToken);
    // The e-mail address of the session with this access token.
    std::optional<QString> userOf(const QByteArray& accessToken) const;

private:
    struct Code {
        QString code;
        QDateTime expires;
        int wrongCodes = 0;
    };

    Clock& clock_;
    int codeLifetimeS_;
    QHash<QString, QDateTime> lastSent_;  // by address
    QHash<QString, Code> codes_;          // by address
    QHash<QByteArray, QString> sessions_; // access token → address
};
