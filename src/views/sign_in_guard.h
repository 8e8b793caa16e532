#pragma once

#include "base/clock.h"

#include <QObject>
#include <QPointer>

class AppState;
class QWidget;

// Nobody stays signed in on a shared computer: the guard ends a session when the window is
// hidden (closing it hides it) or minimised, and after a span without use (a key, a click or the
// wheel in any of the app's windows). Quitting ends it too, in the app state.
class SignInGuard : public QObject {
    Q_OBJECT
public:
    static constexpr milliseconds idleLimit{15 * 60 * 1000};

    SignInGuard(AppState& state, QWidget& window, Clock& clock, milliseconds idle = idleLimit);
    ~SignInGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _follow();
    void _arm(milliseconds in);
    void _checkIdle();
    void _end(const QString& why);

    AppState& state_;
    QPointer<QWidget> window_;
    Clock& clock_;
    milliseconds idle_;
    bool watching_ = false;
    qint64 lastUse_ = 0;
    Timer idleTimer_; // due when the last use is `idle_` old, re-armed for uses meanwhile
};
