#pragma once

#include "views/common.h"

#include <functional>
#include <qcoro/qcorotask.h>

class AppState;
class QPushButton;
class QVBoxLayout;

// "Account": who is signed in, the campuses they have a seat at, signing out, and claiming an
// ownerless campus from its console. Signed out, the way to add one's own AI and to sign in.
// It follows the app state in place.
class AccountCard : public InfoCard {
    Q_OBJECT
public:
    // `addYourAi` starts the add-your-AI flow; `signIn` the sign-in of its own; `reload` loads the
    // main screen again after a claim.
    AccountCard(AppState& state, std::function<void()> addYourAi, std::function<void()> signIn,
                std::function<void()> reload, QWidget* parent = nullptr);

private:
    void _present();
    void _presentSeats();
    // Asks "Claim this campus?", claims on "Claim", then reloads.
    QCoro::Task<> _claim();

    AppState& state_;
    std::function<void()> reload_;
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
