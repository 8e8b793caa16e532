#pragma once

#include "platform/sleep_watch.h"

// logind says PrepareForSleep(true) before a sleep and PrepareForSleep(false) after the wake.
// Without a system bus (a container, a bare session) it quietly never fires.
class LogindSleepWatch : public SleepWatch {
    Q_OBJECT
public:
    LogindSleepWatch();

private slots:
    void prepareForSleep(bool sleeping);
};
