/*
 * Ends a signed-in session once the window goes out of sight or input stops for too long. The app
 * state's changed signal leads to _follow, which starts or stops the watch; while it runs, the
 * event filter stamps the last use and the timer compares that stamp with the clock. Each reason
 * to stop goes through _end, which asks the app state to end the session.
 */
#include "views/sign_in_guard.h"

#include "app_state/app_state.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

SignInGuard::SignInGuard(AppState& state, QWidget& window, Clock& clock, milliseconds idle)
    : state_(state), window_(&window), clock_(clock), idle_(idle) {
    connect(&state_, &AppState::changed, this, &SignInGuard::_follow);
    _follow();
}

SignInGuard::~SignInGuard() {
    if (watching_)
        qApp->removeEventFilter(this);
}

void SignInGuard::_follow() {
    const bool signedIn = state_.signedIn();
    if (signedIn == watching_)
        return;
    // Set before the rest, because _end does nothing while this is false and the check at the
    // bottom may call it at once.
    watching_ = signedIn;
    if (!signedIn) {
        // Only while someone is signed in does every event of the app pass by here.
        qApp->removeEventFilter(this);
        idleTimer_ = Timer();
        return;
    }
    qApp->installEventFilter(this);
    lastUse_ = clock_.msecsSinceEpoch();
    _arm(idle_);
    if (window_ && (!window_->isVisible() || window_->isMinimized()))
        _end(QStringLiteral("the window is not shown"));
}

void SignInGuard::_arm(milliseconds in) {
    idleTimer_ = clock_.start(in, [this] { _checkIdle(); });
}

// A use moves lastUse_ but not the timer. With a limit of 900,000 ms and a use 600,000 ms after
// arming, the timer fires at an age of 300,000 and is armed for the other 600,000.
void SignInGuard::_checkIdle() {
    const qint64 since = clock_.msecsSinceEpoch() - lastUse_;
    if (since >= idle_.count())
        _end(QStringLiteral("15 minutes without use"));
    else
        _arm(milliseconds(idle_.count() - since));
}

bool SignInGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        if (watched->isWidgetType())
            lastUse_ = clock_.msecsSinceEpoch();
        break;
    case QEvent::Hide:
        if (watched == window_)
            _end(QStringLiteral("the window was hidden"));
        break;
    case QEvent::WindowStateChange:
        if (watched == window_ && window_->isMinimized())
            _end(QStringLiteral("the window was minimised"));
        break;
    default:
        break;
    }
    return false;
}

void SignInGuard::_end(const QString& why) {
    if (watching_)
        state_.endSession(why);
}
