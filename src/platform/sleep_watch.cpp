#include "platform/sleep_watch.h"

// Out of line, so that the class and its meta-object are built here.
SleepWatch::~SleepWatch() = default;
