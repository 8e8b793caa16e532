#pragma once

#include "base/clock.h"
#include "worker/add_ai_result.h"
#include "worker/records.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppState;
class QDialog;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Opens the add-your-AI dialog over `parent`, its address field pre-filled with `email`, and
// yields the new personal connection when one was made. A person the dialog signed in is signed
// out again however it closes, so the caller only ever gets the link; a session that was there
// before stays, and ends by its own rules.
QCoro::Task<std::optional<AiConnection>> showAddAiDialog(QWidget* parent, AppState& state,
                                                         QString email);

// Opens the same e-mailed-code sign-in on its own, for the account card, and yields whether
// someone is signed in when it closes. The session it starts outlives the dialog.
QCoro::Task<bool> showSignInDialog(QWidget* parent, AppState& state, QString email);

// The content of the add-your-AI dialog: signs a person in by an e-mailed code, asks the cloud
// account for their own link, and waits with them for a place on the church's team. It updates
// its controls in place; nothing it holds survives the dialog. For signing in alone it closes
// as soon as the code is verified.
class AddAiDialog : public QWidget {
    Q_OBJECT
public:
    enum class Step { email, code, working, notOnTeam, waiting, answered, failed };
    enum class Purpose { addAi, signIn };
    // What the dialog leaves behind.
    struct Outcome {
        std::optional<AiConnection> connection;
        bool ownsSession = false; // the dialog signed the person in, so it signs them out
    };

    static constexpr int resendWaitS = 60;
    static constexpr milliseconds pollInterval{5000};

    AddAiDialog(AppState& state, const QString& email, std::shared_ptr<Outcome> outcome,
                Purpose purpose = Purpose::addAi);
    ~AddAiDialog() override;
    // Takes its place in `dialog`: the actions go into `buttons`, and every way of closing the
    // dialog goes through _close.
    void attach(QDialog* dialog, QDialogButtonBox* buttons);

    Step step() const { return step_; }
    bool busy() const { return busy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addAction(QDialogButtonBox* buttons, const QString& text, const QString& id,
                           const char* kind);
    QString address() const;
    QString digits() const;
    bool codeReady() const;
    // Busy: everything disabled, the error cleared.
    void _begin();
    void _end();
    void _enter(Step step);
    void _sync();
    void _codeEdited();
    void _startWait(int seconds);
    void _tick();
    void _schedulePoll();
    QCoro::Task<> _send();
    QCoro::Task<> _verify();
    QCoro::Task<> _connect();
    QCoro::Task<> _ask();
    QCoro::Task<> _checkJoin();
    QCoro::Task<> _cancelRequest();
    QCoro::Task<> _differentEmail();
    void _changeEmail();
    QCoro::Task<> _close(std::optional<AiConnection> result);

    AppState& state_;
    std::shared_ptr<Outcome> result_;
    Purpose purpose_;
    QPointer<QDialog> dialog_;
    const QObject* frame_ = nullptr; // the same dialog, for its event filter

    Step step_ = Step::email;
    bool busy_ = false;
    bool closing_ = false;
    bool closed_ = false;
    std::optional<QString> error_;
    std::optional<QString> note_;
    std::optional<AddAiNotOnTeam> outcome_;
    std::optional<QString> requestId_;
    std::optional<QString> church_;
    std::optional<QString> answer_;
    int resendIn_ = 0;
    int lastCodeLength_ = 0;
    Timer countdown_;
    Timer poll_;
    Timer firstConnect_;

    QLabel* intro_;
    QLabel* emailLabel_;
    QLineEdit* email_;
    QLabel* noteLine_;
    QLabel* wait_;
    QLabel* otpLabel_;
    QLineEdit* otp_;
    QWidget* codeButtons_;
    QPushButton* resend_;
    QPushButton* changeEmail_;
    QLabel* noCodeHelp_;
    QLabel* notOnTeam_;
    QLabel* noOwner_;
    QPushButton* copyEmail_;
    QLabel* waiting_;
    QLabel* waitingNote_;
    QProgressBar* waitingBar_;
    QLabel* signedIn_;
    QWidget* working_;
    QLabel* answerLine_;
    QPushButton* differentEmail_;
    QFrame* errorBox_;
    QLabel* errorText_;
    QPushButton* newCode_;
    // The actions: Cancel first, then at most one more per step.
    QPushButton* cancel_ = nullptr;
    QPushButton* sendCode_ = nullptr;
    QPushButton* verify_ = nullptr;
    QPushButton* askJoin_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* cancelRequest_ = nullptr;
    QPushButton* askAgain_ = nullptr;
};
