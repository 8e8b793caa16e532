#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl-C) into a signal on the UI
// thread, so the program ends through its own quit path. A request the UI thread has not taken
// up within a second (it is held by something) ends the program at once, with 128 + the signal's
// number, so that a session can always end it.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);

signals:
    void requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
