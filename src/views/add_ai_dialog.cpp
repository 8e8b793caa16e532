// One dialog's whole flow: the address, the e-mailed code, the new link, asking to join and
// waiting for the answer. The steps share one sign-in, its countdowns and the one outcome, so
// they stay one class in one file even though it runs past the usual length.
#include "views/add_ai_dialog.h"

#include "app_state/app_state.h"
#include "auth/auth_port.h"
#include "views/common.h"
#include "views/dialogs.h"
#include "views/line_icons.h"
#include "worker/cloud_records.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QValidator>

using namespace std::chrono_literals;

namespace {
const QString offlineText =
    QStringLiteral("Can't reach Tessil right now. Check the internet and try again.");
const QString badCodeText = QStringLiteral(
    "That code didn't work. Check it against the newest email — each new code replaces the last.");
constexpr int contentWidth = 440;
constexpr int shortestCode = 6;
constexpr int longestCode = 10;
// A code this many digits longer after one change was pasted or filled in, not typed.
constexpr int pastedGrowth = 6;

// ASCII digits only: QChar::isDigit would also accept the digits of other scripts, which would
// then be sent as part of the code.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Keeps only the digits of what is typed or pasted, so "123 456" arrives as "123456".
class DigitsOnly : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place instead of refusing it, and moves the cursor back by the
    // characters dropped before it: for "123 456" with the cursor at 5, four digits lie before it,
    // so it lands at 4 in "123456". The answer is Acceptable even for an empty or short text,
    // because QLineEdit emits returnPressed only for acceptable input; codeReady judges the
    // length.
    State validate(QString& input, int& pos) const override {
        QString kept;
        int keptPos = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (!isDigit(input[i]))
                continue;
            kept += input[i];
            if (i < pos)
                ++keptPos;
        }
        input = kept;
        pos = keptPos;
        return Acceptable;
    }
};

QLabel* textLine(const QString& id, QWidget* parent, bool small = false) {
    auto* label = plainLabel(parent);
    label->setObjectName(id);
    label->setWordWrap(true);
    if (small)
        label->setProperty("role", "small");
    return label;
}

QProgressBar* endlessBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    return bar;
}

// "{church}'s", or the stand-in words without a name.
QString possessive(const std::optional<QString>& church, const QString& without) {
    return church ? *church + QStringLiteral("'s") : without;
}

QString countdown(const QString& text, int seconds) {
    return seconds > 0 ? QStringLiteral("%1 (%2s)").arg(text).arg(seconds) : text;
}
} // namespace

// Builds the widgets of the steps at once and stacks them in one column; _sync later shows those
// that belong to step_. The buttons of the dialog's own row do not exist until attach has run.
// `outcome` is shared with the caller, so what is written to it can still be read after this
// widget is gone.
AddAiDialog::AddAiDialog(AppState& state, const QString& email, std::shared_ptr<Outcome> outcome,
                         Purpose purpose)
    : state_(state), result_(std::move(outcome)), purpose_(purpose),
      intro_(textLine(QString(), this)), emailLabel_(plainLabel(QStringLiteral("Email"), this)),
      email_(new QLineEdit(email, this)), noteLine_(textLine("add-note", this)),
      wait_(textLine("add-wait", this)),
      otpLabel_(plainLabel(QStringLiteral("Code from the email"), this)), otp_(new QLineEdit(this)),
      codeButtons_(new QWidget(this)),
      resend_(kindButton(QString(), "add-resend", "text", codeButtons_)),
      changeEmail_(
          kindButton(QStringLiteral("Change email"), "add-change-email", "text", codeButtons_)),
      noCodeHelp_(textLine("add-no-code-help", this, true)),
      notOnTeam_(textLine("add-not-on-team", this)), noOwner_(textLine("add-no-owner", this, true)),
      copyEmail_(kindButton(QStringLiteral("Copy my email"), "add-copy-email", "outlined", this)),
      waiting_(textLine("add-waiting", this)), waitingNote_(textLine(QString(), this)),
      waitingBar_(endlessBar(this)), signedIn_(textLine("add-signed-in", this)),
      working_(new QWidget(this)), answerLine_(textLine("add-join-answer", this)),
      differentEmail_(
          kindButton(QStringLiteral("Use a different email"), "add-different-email", "text", this)),
      errorBox_(new QFrame(this)), errorText_(textLine("add-error", errorBox_)),
      newCode_(kindButton(QString(), "add-new-code", "outlined", this)) {
    setMinimumWidth(contentWidth);
    intro_->setText(
        purpose_ == Purpose::signIn
            ? QStringLiteral("Sign in with your email to see your seats and your own AI links. "
                             "We email you a code. Tessil signs you out again when its window "
                             "closes, after 15 minutes without use, and when it quits.")
            : QStringLiteral("Sign in with your email to get your own link for this computer's "
                             "board. We email you a code. Tessil signs you out of this computer "
                             "again right after it shows your link."));
    email_->setObjectName("add-email");
    email_->setPlaceholderText(QStringLiteral("name@example.org"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    email_->setAccessibleName(emailLabel_->text());
    emailLabel_->setBuddy(email_);

    otp_->setObjectName("add-otp");
    otp_->setValidator(new DigitsOnly(otp_));
    // Longer than a code may be, because QLineEdit cuts a paste to this length before the
    // validator drops its spaces. codeReady holds the real limit of 10 digits.
    otp_->setMaxLength(32);
    // The platform's one-time-code autofill keys on a digits-only field that is not remembered.
    otp_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    otp_->setAccessibleName(otpLabel_->text());
    QFont large = otp_->font();
    large.setPixelSize(24);
    large.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    otp_->setFont(large);
    otpLabel_->setBuddy(otp_);
    auto* codeRow = new QHBoxLayout(codeButtons_);
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->addWidget(resend_);
    codeRow->addWidget(changeEmail_);
    codeRow->addStretch(1);
    noCodeHelp_->setText(QStringLiteral("No code yet? Check spam or promotions, and give it a "
                                        "minute. Then %1 Resend. Use the newest email — each "
                                        "new code replaces the last.")
                             .arg(tapWord()));

    copyEmail_->setIcon(copyIcon(copyEmail_));
    waitingNote_->setText(QStringLiteral("We emailed them. This window checks every few seconds "
                                         "and shows your link as soon as one of them approves."));
    auto* workingRow = new QHBoxLayout(working_);
    workingRow->setContentsMargins(0, 0, 0, 0);
    QProgressBar* spinner = endlessBar(working_);
    spinner->setMaximumWidth(48);
    workingRow->addWidget(spinner);
    workingRow->addWidget(plainLabel(QStringLiteral("Making your link…"), working_));
    workingRow->addStretch(1);

    errorBox_->setProperty("panel", "error");
    auto* errorColumn = new QVBoxLayout(errorBox_);
    errorColumn->setContentsMargins(12, 10, 12, 10);
    errorColumn->addWidget(errorText_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             intro_,    emailLabel_, email_,       noteLine_,       wait_,
             otpLabel_, otp_,        codeButtons_, noCodeHelp_,     notOnTeam_,
             noOwner_,  copyEmail_,  waiting_,     waitingNote_,    waitingBar_,
             signedIn_, working_,    answerLine_,  differentEmail_, errorBox_,
             newCode_}) {
        const bool isButton = qobject_cast<QPushButton*>(widget) != nullptr;
        column->addWidget(widget, 0, isButton ? Qt::AlignLeft : Qt::Alignment());
    }

    connect(email_, &QLineEdit::textChanged, this, [this] { _sync(); });
    connect(email_, &QLineEdit::returnPressed, this, [this] { _send(); });
    connect(otp_, &QLineEdit::textChanged, this, [this] { _codeEdited(); });
    connect(otp_, &QLineEdit::returnPressed, this, [this] { _verify(); });
    connect(resend_, &QPushButton::clicked, this, [this] { _send(); });
    connect(changeEmail_, &QPushButton::clicked, this, [this] { _changeEmail(); });
    connect(copyEmail_, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(address()); });
    connect(differentEmail_, &QPushButton::clicked, this, [this] { _differentEmail(); });
    connect(newCode_, &QPushButton::clicked, this, [this] {
        otp_->clear();
        lastCodeLength_ = 0;
        _send();
    });
    // Someone already signed in skips the email and code steps. ownsSession is not set on this
    // path, so closing the dialog leaves that earlier sign-in alone.
    if (state_.signedIn() && purpose_ == Purpose::addAi)
        step_ = Step::working;
}

AddAiDialog::~AddAiDialog() = default;

QPushButton* AddAiDialog::addAction(QDialogButtonBox* buttons, const QString& text,
                                    const QString& id, const char* kind) {
    const bool filled = qstrcmp(kind, "filled") == 0;
    QPushButton* button =
        addDialogButton(buttons, {text, id}, QDialogButtonBox::AcceptRole, filled);
    if (!filled)
        setStyleProperty(button, "kind", QString::fromLatin1(kind));
    // The accept role only places it after Cancel, as in the app's other dialogs; Return
    // belongs to the text fields.
    button->setAutoDefault(false);
    return button;
}

// Joins the content to its dialog and creates the buttons in the dialog's own row; call it once,
// before the dialog is shown. Until it has run, dialog_ and cancel_ are unset, so _sync stops
// halfway and _tick does not count down.
void AddAiDialog::attach(QDialog* dialog, QDialogButtonBox* buttons) {
    dialog_ = dialog;
    frame_ = dialog;
    // Every way out signs the person out first: Cancel, Escape and the window's close button.
    QObject::disconnect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    cancel_ = addDialogButton(buttons, {QStringLiteral("Cancel"), "add-ai-cancel"},
                              QDialogButtonBox::RejectRole, false);
    cancel_->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { _close(std::nullopt); });
    dialog->installEventFilter(this);

    sendCode_ = addAction(buttons, QString(), "add-send-code", "filled");
    verify_ = addAction(buttons, QString(), "add-verify", "filled");
    askJoin_ = addAction(buttons, QString(), "add-ask-join", "filled");
    retry_ = addAction(buttons, QString(), "add-retry", "filled");
    cancelRequest_ =
        addAction(buttons, QStringLiteral("Cancel my request"), "add-cancel-request", "outlined");
    askAgain_ = addAction(buttons, QStringLiteral("Ask again"), "add-ask-again", "filled");
    connect(sendCode_, &QPushButton::clicked, this, [this] { _send(); });
    connect(verify_, &QPushButton::clicked, this, [this] { _verify(); });
    connect(askJoin_, &QPushButton::clicked, this, [this] { _ask(); });
    connect(retry_, &QPushButton::clicked, this, [this] { _connect(); });
    connect(cancelRequest_, &QPushButton::clicked, this, [this] { _cancelRequest(); });
    connect(askAgain_, &QPushButton::clicked, this, [this] { _ask(); });

    // Started through a timer of 0 ms, so that the request begins after attach has returned and
    // the buttons exist.
    if (step_ == Step::working) // signed in already: the link is asked for once it shows
        firstConnect_ = state_.clock().start(0ms, [this] { _connect(); });
    _sync();
    email_->setFocus();
}

// Turns Escape and the window's close button into _close. The event is ignored and swallowed,
// because _close may have to wait for a sign-out and then ends the dialog itself through done().
// Once closed_ is set, events pass again.
bool AddAiDialog::eventFilter(QObject* watched, QEvent* event) {
    // Compared by address: while the dialog is being destroyed it is no QDialog any more.
    if (watched != frame_ || closed_)
        return false;
    const bool escape = event->type() == QEvent::KeyPress &&
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (!escape && event->type() != QEvent::Close)
        return false;
    event->ignore();
    if (!busy_) // as Cancel, which is disabled while something runs
        _close(std::nullopt);
    return true;
}

QString AddAiDialog::address() const {
    const std::optional<QString> signedIn = state_.signedIn() ? state_.authEmail() : std::nullopt;
    return signedIn && !signedIn->isEmpty() ? *signedIn : email_->text().trimmed();
}

QString AddAiDialog::digits() const {
    QString kept;
    for (const QChar c : otp_->text())
        if (isDigit(c))
            kept += c;
    return kept;
}

bool AddAiDialog::codeReady() const {
    const qsizetype count = digits().size();
    return count >= shortestCode && count <= longestCode;
}

// Marks a request as running. _sync then disables the fields and buttons until busy_ is cleared,
// by _end or by a step that hands over to the next one. The last error goes too, so that it does
// not stand beside a new attempt.
void AddAiDialog::_begin() {
    busy_ = true;
    error_.reset();
    _sync();
}

// Set step_ and error_ before calling this: what is shown and which field gets the focus follow
// from them.
void AddAiDialog::_end() {
    busy_ = false;
    _sync();
    // The field was disabled meanwhile, which took the focus from it.
    if (step_ == Step::email)
        email_->setFocus();
    else if (step_ == Step::code)
        otp_->setFocus();
}

// Redraws the dialog from its fields, mainly step_, busy_, error_, note_, outcome_ and resendIn_.
// A method that changes one of them must call this afterwards, directly or through _begin or _end.
// It runs on each edit and on each tick of a visible countdown, so it must be harmless to repeat.
void AddAiDialog::_sync() {
    const bool counting = resendIn_ > 0;
    const QString who = address();
    const bool onEmail = step_ == Step::email;
    const bool onCode = step_ == Step::code;
    const bool onTeamStep = step_ == Step::notOnTeam && outcome_;
    const bool waiting = step_ == Step::waiting;
    const bool answered = step_ == Step::answered;

    for (QWidget* widget : std::initializer_list<QWidget*>{intro_, emailLabel_, email_})
        setShown(widget, onEmail);
    email_->setEnabled(!busy_);

    if (note_)
        setTextIfChanged(noteLine_, *note_);
    setShown(noteLine_, onCode && note_);
    setTextIfChanged(wait_, QStringLiteral("We just sent you a code. Use that one — you can ask "
                                           "for a new one in %1 s.")
                                .arg(resendIn_));
    // Shown when the service refused to send another code so soon: _send then clears note_ and
    // starts the countdown. After a code was sent, note_ names the address instead.
    setShown(wait_, onCode && !note_ && counting);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{otpLabel_, otp_, codeButtons_, noCodeHelp_})
        setShown(widget, onCode);
    otp_->setEnabled(!busy_);
    resend_->setText(counting ? QStringLiteral("Resend in %1s").arg(resendIn_)
                              : QStringLiteral("Resend"));
    resend_->setEnabled(!busy_ && !counting);
    changeEmail_->setEnabled(!busy_);

    const bool canAsk = onTeamStep && outcome_->canAsk;
    if (onTeamStep) {
        const QString team = possessive(outcome_->church, QStringLiteral("this church's"));
        setTextIfChanged(
            notOnTeam_,
            canAsk ? QStringLiteral("You're signed in as %1, but you're not on %2 team yet. Ask to "
                                    "join: the owner and admins get an email to approve you, and "
                                    "your link appears here.")
                         .arg(who, team)
                   : QStringLiteral("You're signed in as %1, but you're not on %2 team yet. Ask "
                                    "the owner or an admin to invite you.")
                         .arg(who, team));
        setTextIfChanged(noOwner_,
                         QStringLiteral("If nobody runs your church's account yet, the person who "
                                        "will can start one at %1/signup, then invite you.")
                             .arg(QUrl(state_.accountOrigin()).host()));
    }
    setShown(notOnTeam_, onTeamStep);
    setShown(noOwner_, onTeamStep && !canAsk && outcome_->membershipRequired);
    setShown(copyEmail_, onTeamStep && !canAsk);
    copyEmail_->setEnabled(!busy_);

    setTextIfChanged(waiting_, QStringLiteral("Waiting for %1 owner or an admin to approve you.")
                                   .arg(possessive(church_, QStringLiteral("the church's"))));
    for (QWidget* widget : std::initializer_list<QWidget*>{waiting_, waitingNote_, waitingBar_})
        setShown(widget, waiting);
    setTextIfChanged(signedIn_, QStringLiteral("You're signed in as %1.").arg(who));
    setStyleProperty(signedIn_, "role", waiting ? QStringLiteral("small") : QString());
    setShown(signedIn_,
             !who.isEmpty() && (step_ == Step::working || step_ == Step::failed || waiting));
    setShown(working_, step_ == Step::working);
    setTextIfChanged(answerLine_, answer_.value_or(QString()));
    setShown(answerLine_, answered);
    setShown(differentEmail_, onTeamStep || answered);
    differentEmail_->setEnabled(!busy_);

    // Worked out before the label and the box change, as it compares the new text with what is on
    // screen. A repeated _sync with the same error, for example on a countdown tick, is then not
    // announced again.
    const bool newError = error_ && (errorBox_->isHidden() || errorText_->text() != *error_);
    if (error_)
        setTextIfChanged(errorText_, *error_);
    setShown(errorBox_, error_.has_value());
    if (newError)
        announce(errorText_);
    newCode_->setText(countdown(QStringLiteral("Send me a new code"), resendIn_));
    newCode_->setEnabled(!busy_ && !counting);
    // Recognized by its text, so a wrong code must be reported with badCodeText itself. Other
    // errors do not offer a new code here.
    setShown(newCode_, error_ == badCodeText);

    if (!cancel_)
        return; // not in its dialog yet
    cancel_->setEnabled(!busy_);
    sendCode_->setText(busy_ ? QStringLiteral("Sending…")
                             : countdown(QStringLiteral("Send code"), resendIn_));
    // A running countdown also blocks a corrected address, since _changeEmail leaves it running.
    // Of the address itself, no more than an "@" is asked for here.
    sendCode_->setEnabled(!busy_ && !counting && email_->text().trimmed().contains('@'));
    setShown(sendCode_, onEmail);
    verify_->setText(busy_ ? QStringLiteral("Signing in…") : QStringLiteral("Sign in"));
    verify_->setEnabled(!busy_ && codeReady());
    setShown(verify_, onCode);
    // A name's "&" is no shortcut key.
    const QString church = outcome_ && outcome_->church ? *outcome_->church : QString();
    askJoin_->setText(QStringLiteral("Ask to join %1")
                          .arg(church.isEmpty()
                                   ? QStringLiteral("this church")
                                   : QString(church).replace('&', QStringLiteral("&&"))));
    setShown(askJoin_, canAsk);
    retry_->setText(step_ == Step::failed ? QStringLiteral("Try again")
                                          : QStringLiteral("I've been invited — try again"));
    setShown(retry_, step_ == Step::failed || (onTeamStep && !canAsk));
    setShown(cancelRequest_, waiting);
    setShown(askAgain_, answered);
    for (QPushButton* button : {askJoin_, retry_, cancelRequest_, askAgain_})
        button->setEnabled(!busy_);
}

// Signs in without a click when a whole code arrives at once. Pasting 123456 into an empty field
// grows the count from 0 to 6, which reaches pastedGrowth, and six digits are enough for
// codeReady. Typing the sixth digit grows it by 1, so the person still presses Sign in or Return
// and can go on to a longer code.
void AddAiDialog::_codeEdited() {
    const int count = int(digits().size());
    const bool pasted = count - lastCodeLength_ >= pastedGrowth;
    lastCodeLength_ = count;
    _sync();
    if (pasted && codeReady())
        _verify();
}

// Limits the wait to between 0 and longestResendWaitS, whatever the service asked. A wait of 0
// gets an empty Timer, so no countdown runs and a new code can be asked for at once.
void AddAiDialog::_startWait(int seconds) {
    resendIn_ = std::clamp(seconds, 0, longestResendWaitS);
    countdown_ = resendIn_ > 0 ? state_.clock().startPeriodic(1s, [this] { _tick(); }) : Timer();
}

// Takes one second off while the dialog is visible. At 0, _sync has already dropped the countdown
// from the buttons and the periodic timer is stopped.
void AddAiDialog::_tick() {
    if (dialog_ && dialog_->isVisible()) {
        resendIn_ = std::max(0, resendIn_ - 1);
        _sync();
    }
    if (resendIn_ == 0)
        countdown_.cancel();
}

// Asks for a code and moves to the code step. It can start from either the email or the code step,
// and a failure other than a resend wait leaves step_ as it was, so the error shows where the
// person is.
QCoro::Task<> AddAiDialog::_send() {
    const QString to = email_->text().trimmed();
    // Return in the email field gets here without the button, so the conditions that disable the
    // button are tested again.
    if (busy_ || resendIn_ > 0 || !to.contains('@'))
        co_return;
    const QPointer<AddAiDialog> self(this);
    _begin();
    bool sent = false;
    std::optional<int> wait;
    try {
        co_await state_.sendSignInCode(to);
        sent = true;
    } catch (const AuthFailure& failure) {
        // A refusal because of the wait is no error: it is kept apart in `wait`, with resendWaitS
        // when the service gives no number.
        if (failure.kind() == AuthFailureKind::resendWait)
            wait = failure.waitSeconds().value_or(resendWaitS);
        else if (failure.kind() == AuthFailureKind::offline)
            error_ = offlineText;
        else
            error_ =
                QStringLiteral("We couldn't send the code. Check the email address and try again.");
    } catch (...) {
        error_ =
            QStringLiteral("We couldn't send the code. Check the email address and try again.");
    }
    if (!self || closed_)
        co_return;
    if (sent) {
        _startWait(resendWaitS);
        note_ = QStringLiteral(
                    "We sent a code to %1. Use the newest email — each new code replaces the last.")
                    .arg(to);
        otp_->clear();
        lastCodeLength_ = 0;
        step_ = Step::code;
    } else if (wait) {
        // An earlier code is still good: on to typing it in, with the wait the service asked.
        _startWait(*wait);
        note_.reset();
        step_ = Step::code;
    }
    _end();
}

// Trades the code for a sign-in. For Purpose::signIn that is the whole job and the dialog closes
// with the session kept; for Purpose::addAi it goes on to _connect.
QCoro::Task<> AddAiDialog::_verify() {
    if (busy_ || !codeReady())
        co_return;
    const QString to = email_->text().trimmed();
    const QString code = digits();
    const QPointer<AddAiDialog> self(this);
    // Held apart from the dialog, because the cleanup after the wait may have to use the state
    // when the dialog, and with it state_, is gone.
    const QPointer<AppState> state(&state_);
    _begin();
    std::optional<QString> failed;
    try {
        co_await state_.verifySignInCode(to, code);
    } catch (const AuthFailure& failure) {
        failed =
            failure.kind() == AuthFailureKind::badCode ? badCodeText
            : failure.kind() == AuthFailureKind::offline
                ? offlineText
                : QStringLiteral("Sign-in didn't work. Try again, or send yourself a new code.");
    } catch (...) {
        failed = QStringLiteral("Sign-in didn't work. Try again, or send yourself a new code.");
    }
    if (!self || closed_) {
        // A sign-in that finished after the dialog went belongs to nobody.
        if (!failed && state && state->signedIn())
            state->signOutQuietly();
        co_return;
    }
    if (failed) {
        error_ = failed;
        _end();
        co_return;
    }
    // Cleared without _end, as the step that follows draws itself and the code field should not
    // take the focus again.
    busy_ = false;
    note_.reset();
    if (purpose_ == Purpose::signIn) {
        _close(std::nullopt);
        co_return;
    }
    // Set before the link is requested: if the window goes away during that request, runDialog
    // finds the mark and signs out.
    result_->ownsSession = true;
    step_ = Step::working;
    _connect();
}

// Asks for the person's link and sorts the answer: a link closes the dialog, not being on the team
// leads to asking or waiting, and a failure leads to a retry or back to the email step. Started by
// _verify, _ask, an approved check, the retry button and the timer from attach.
QCoro::Task<> AddAiDialog::_connect() {
    poll_.cancel();
    // The dialog may be deleted while the call is out. `self` is then null and must be tested
    // first, as closed_ is a member of the same object. A later co_await needs the test again.
    const QPointer<AddAiDialog> self(this);
    _begin();
    step_ = Step::working;
    _sync();
    const AddAiResult result = co_await state_.connectMyAi();
    if (!self || closed_)
        co_return;
    if (const auto* made = std::get_if<AddAiOk>(&result)) {
        _close(made->connection);
        co_return;
    }
    if (const auto* notOnTeam = std::get_if<AddAiNotOnTeam>(&result)) {
        outcome_ = *notOnTeam;
        church_ = notOnTeam->church;
        // A request made earlier is still open, so the person goes straight back to waiting
        // instead of being offered to ask twice.
        if (notOnTeam->pendingRequest) {
            requestId_ = notOnTeam->pendingRequest;
            step_ = Step::waiting;
            _schedulePoll();
        } else {
            step_ = Step::notOnTeam;
        }
        _end();
        co_return;
    }
    const QString message = std::get<AddAiFailed>(result).message;
    // An expired sign-in is told apart by its message. It is signed out and the person starts
    // again at the email step, with the message shown there; other failures keep the session and
    // offer Try again.
    if (message == AddAiFailed::signInRanOut()) {
        co_await state_.signOutQuietly();
        if (!self || closed_)
            co_return;
        step_ = Step::email;
    } else {
        step_ = Step::failed;
    }
    error_ = message;
    _end();
}

// Sends the request to join, or sends it again after an answer. On failure step_ is untouched, so
// the same button is there to try again.
QCoro::Task<> AddAiDialog::_ask() {
    const QPointer<AddAiDialog> self(this);
    _begin();
    const std::optional<JoinRequest> request = co_await state_.askToJoin();
    if (!self || closed_)
        co_return;
    if (!request) {
        error_ = QStringLiteral("We couldn't send your request just now. Try again.");
        _end();
        co_return;
    }
    if (const std::optional<QString> church = request->church())
        church_ = church;
    const QString status = request->status();
    // Already let in, for instance approved since the last look: there is nothing to wait for, so
    // the link is fetched right away. _connect sets busy_ again itself.
    if (status == QLatin1String("member") || status == QLatin1String("approved")) {
        busy_ = false;
        _connect();
        co_return;
    }
    requestId_ = request->requestId();
    step_ = Step::waiting;
    _schedulePoll();
    _end();
}

// One shot, not periodic: the next check is scheduled after the last one is answered, so a slow
// answer does not let checks pile up.
void AddAiDialog::_schedulePoll() {
    poll_ = state_.clock().start(pollInterval, [this] { _checkJoin(); });
}

// One round of waiting. A pending or failed check schedules the next round, an approval goes on to
// _connect, and another status ends the waiting with the service's message. busy_ is not set, so
// Cancel and Cancel my request stay usable meanwhile.
QCoro::Task<> AddAiDialog::_checkJoin() {
    const auto stillWaiting = [this] {
        return dialog_ && dialog_->isVisible() && step_ == Step::waiting;
    };
    if (!requestId_ || !stillWaiting())
        co_return;
    // Copied, because requestId_ may be reset or replaced while the call is out.
    const QString asked = *requestId_;
    const QPointer<AddAiDialog> self(this);
    const std::optional<JoinRequest> request = co_await state_.joinStatus(asked);
    // An answer about a request given up meanwhile is old news.
    if (!self || closed_ || !stillWaiting() || requestId_ != asked)
        co_return;
    const QString status = request ? request->status() : QString();
    if (!request || status == QLatin1String("pending")) {
        _schedulePoll(); // a failed check is tried again on the next round
    } else if (status == QLatin1String("approved")) {
        _connect();
    } else {
        step_ = Step::answered;
        answer_ = request->message();
        _sync();
    }
}

QCoro::Task<> AddAiDialog::_cancelRequest() {
    // Stopped while the cancellation is under way, and started again below if it fails.
    poll_.cancel();
    const QPointer<AddAiDialog> self(this);
    _begin();
    std::optional<JoinRequest> reply;
    if (requestId_)
        reply = co_await state_.cancelJoin(*requestId_);
    if (!self || closed_)
        co_return;
    if (requestId_ && !reply) {
        // The request may still be waiting for an answer: it stays shown, and so do the checks.
        error_ = QStringLiteral("We couldn't cancel your request just now. Try again.");
        _schedulePoll();
        _end();
        co_return;
    }
    answer_ = reply->message().value_or(
        QStringLiteral("You canceled this request. You can ask again any time."));
    step_ = Step::answered;
    _end();
}

// Signs out and forgets what belonged to the old account: its outcome, request, code and
// countdown. With resendIn_ at 0, a code for the new address can be sent at once.
QCoro::Task<> AddAiDialog::_differentEmail() {
    poll_.cancel();
    const QPointer<AddAiDialog> self(this);
    _begin();
    co_await state_.signOutQuietly();
    if (!self || closed_)
        co_return;
    step_ = Step::email;
    outcome_.reset();
    requestId_.reset();
    error_.reset();
    otp_->clear();
    resendIn_ = 0;
    countdown_.cancel();
    _end();
}

// Goes back to correct the address before any sign-in, so unlike in _differentEmail there is
// nothing to sign out, and the countdown goes on.
void AddAiDialog::_changeEmail() {
    step_ = Step::email;
    error_.reset();
    // Clearing also runs _codeEdited, which sets lastCodeLength_ to 0. Left at 6, a new six-digit
    // paste would count as a growth of 0 and not be sent by itself.
    otp_->clear();
    _sync();
    email_->setFocus();
}

// The dialog's own way out, with a link or without: sign out what this dialog signed in, store the
// result, then end the dialog. `result` is moved into the shared outcome, where runDialog finds
// it.
QCoro::Task<> AddAiDialog::_close(std::optional<AiConnection> result) {
    if (closing_)
        co_return;
    closing_ = true;
    poll_.cancel();
    // Nothing more starts while the person is signed out on the way out.
    busy_ = true;
    _sync();
    const QPointer<AddAiDialog> self(this);
    // ownsSession can still be true after _differentEmail has signed out, so signedIn() is asked
    // as well. A sign-in from before the dialog, or one made for Purpose::signIn, is kept.
    if (result_->ownsSession && state_.signedIn())
        co_await state_.signOutQuietly();
    if (!self)
        co_return;
    result_->connection = std::move(result);
    // Set before done(), so that the event filter lets the closing through and requests still out
    // give up when they return.
    closed_ = true;
    const bool done = result_->connection || (purpose_ == Purpose::signIn && state_.signedIn());
    if (dialog_)
        dialog_->done(done ? QDialog::Accepted : QDialog::Rejected);
}

namespace {
// Shows the dialog and returns when it has closed. The outcome is shared, so the result survives
// the widgets. `email` is taken by value because a coroutine can outlive its caller's arguments.
QCoro::Task<std::shared_ptr<AddAiDialog::Outcome>>
runDialog(QWidget* parent, AppState& state, QString email, AddAiDialog::Purpose purpose) {
    auto outcome = std::make_shared<AddAiDialog::Outcome>();
    auto* content = new AddAiDialog(state, email, outcome, purpose);
    const bool signIn = purpose == AddAiDialog::Purpose::signIn;
    const auto [dialog, buttons] =
        dialogFrame(parent, signIn ? "sign-in-dialog" : "add-ai-dialog",
                    signIn ? QStringLiteral("Sign in") : QStringLiteral("Add your AI"), content,
                    contentWidth + 48, true);
    // Must come before showDialog: it adds the buttons and draws the first step.
    content->attach(dialog, buttons);
    const QPointer<AppState> app(&state);
    auto shown = showDialog(dialog);
    co_await std::move(shown);
    // The dialog signs out before it closes; when its window went away instead, it is done here.
    if (app && outcome->ownsSession && app->signedIn()) {
        auto out = app->signOutQuietly();
        co_await std::move(out);
    }
    co_return outcome;
}
} // namespace

QCoro::Task<std::optional<AiConnection>> showAddAiDialog(QWidget* parent, AppState& state,
                                                         QString email) {
    auto run = runDialog(parent, state, std::move(email), AddAiDialog::Purpose::addAi);
    const std::shared_ptr<AddAiDialog::Outcome> outcome = co_await std::move(run);
    co_return std::optional<AiConnection>(outcome->connection);
}

QCoro::Task<bool> showSignInDialog(QWidget* parent, AppState& state, QString email) {
    const QPointer<AppState> app(&state);
    auto run = runDialog(parent, state, std::move(email), AddAiDialog::Purpose::signIn);
    co_await std::move(run);
    // Read from the state rather than from the dialog, so someone signed in beforehand gets true
    // even after Cancel. The answer is false when the AppState itself is gone.
    co_return app && app->signedIn();
}
