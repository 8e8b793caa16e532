#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl-C) into a signal on the UI
// thread, so the program ends through its own quit path.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);

signals:
    void requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
