#pragma once

#include <QWidget>

class AppState;
class QPushButton;
class TermsBox;

// Shown in place of the main screen when the service's terms changed and this computer has not
// accepted them: read, accept, put off for this run, or quit. It shows what the latest status
// carries and updates in place as statuses come; ticking the box stays this screen's own.
class TermsUpdateScreen : public QWidget {
    Q_OBJECT
public:
    explicit TermsUpdateScreen(AppState& state, QWidget* parent = nullptr);

private:
    void _present();

    AppState& state_;
    TermsBox* terms_;
    QPushButton* accept_;
};
