#pragma once

#include <QObject>
#include <memory>

// Tells when the computer wakes from sleep: what was counted before the sleep says nothing
// about the service after it. This one never fires; a platform's watch does.
class SleepWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // logind's sleep signal on Linux; elsewhere a watch that never fires yet.
    static std::unique_ptr<SleepWatch> forPlatform();

signals:
    void woke();
};
