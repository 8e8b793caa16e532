#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class AppState;
class QLabel;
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
    // Accepts; a failure is said under the buttons, where the operator is looking.
    QCoro::Task<> _accept();

    AppState& state_;
    TermsBox* terms_;
    QPushButton* accept_;
    QLabel* failed_;
    QString failedFor_; // the terms the failed acceptance was of
};
