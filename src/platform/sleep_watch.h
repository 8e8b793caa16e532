#pragma once

#include <QObject>

// Tells when the computer wakes from sleep: what was counted before the sleep says nothing
// about the service after it. This one never fires; a platform's watch does.
class SleepWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SleepWatch() override;

signals:
    void woke();
};
