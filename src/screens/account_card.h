#pragma once

#include "views/common.h"
#include "views/info_card.h"
#include "worker/cloud_records.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

// "Account": who is signed in, the campuses they have a seat at, signing out, and claiming an
// ownerless campus from its console. Signed out, the way to add one's own AI and to sign in.
// Each present() updates it in place.
class AccountCard : public InfoCard {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> signOut;
        std::function<void()> addYourAi; // the add-your-AI flow
        std::function<void()> signIn;    // the sign-in of its own
        // Claims the campus once the operator has said yes; the seat it got, if any.
        std::function<QCoro::Task<std::optional<Membership>>()> claim;
        std::function<void()> reload; // loads the main screen again after a claim
    };
    struct Inputs {
        bool signedIn = false;
        bool busy = false;
        std::optional<QString> email = {}; // of the person signed in
        QList<Membership> seats = {};
        bool productionCampus = false; // the service's campus may not be claimed
        bool memberOfCampus = false;   // the person has an active seat at the service's campus
        QString campusSlug = {};
    };

    explicit AccountCard(Actions actions, QWidget* parent = nullptr);
    void present(const Inputs& inputs);

private:
    void _presentSeats(const QList<Membership>& seats);
    // Asks "Claim this campus?", claims on "Claim", then reloads.
    QCoro::Task<> _claim();

    Actions actions_;
    QString campusSlug_; // the one shown last
    QPushButton* signOut_;
    QWidget* signedOut_;
    QPushButton* cantScan_;
    QPushButton* signIn_;
    QWidget* signedIn_;
    QLabel* email_;
    QLabel* noSeats_;
    QWidget* seats_;
    QVBoxLayout* seatLines_;
    QStringList seatTexts_; // the lines shown
    QPushButton* claim_;
};
