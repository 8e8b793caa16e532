#pragma once

#include <QObject>

class QGuiApplication;
class QSessionManager;

// Turns the desktop's requests to end the program into one signal: a quit event for the
// application (a session manager's last word, the Dock's Quit, QCoreApplication::quit()) and
// the session manager's request to save before the session ends. Neither is ever refused nor
// held up for the window, so a logout or a shutdown goes on while the program ends through its
// own quit path. The session manager does not start the program again at the next login: the
// login item does that.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(QGuiApplication& application);

signals:
    void requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
