#pragma once

#include "worker/records.h"

#include <QString>
#include <optional>
#include <variant>

// The personal link was made.
struct AddAiOk {
    AiConnection connection; // its settings_ui_url is the new link
};

// The signed-in person has no seat at this campus.
struct AddAiNotOnTeam {
    std::optional<QString> church;
    bool canAsk = false;             // they may ask to join
    bool membershipRequired = false; // only an invitation lets them in
    std::optional<QString> pendingRequest;
};

// Making the link failed; the message is shown as it is.
struct AddAiFailed {
    // The one failure after which the person has to sign in again.
    static QString signInRanOut() { return QStringLiteral("Your sign-in ran out. Sign in again."); }
    QString message;
};

// What asking the cloud account for a personal link came to.
class AddAiResult : public std::variant<AddAiOk, AddAiNotOnTeam, AddAiFailed> {
public:
    using variant::variant;
};
