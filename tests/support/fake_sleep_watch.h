#pragma once

#include "platform/sleep_watch.h"

// A wake from sleep on the test's word.
class FakeSleepWatch : public SleepWatch {
public:
    void wake() { emit woke(); }
};
