#pragma once

#include "platform/preferences.h"

#include <QDateTime>
#include <chrono>

// An automatic install marks the time, so that the relaunched application starts hidden.
inline constexpr std::chrono::seconds quietRelaunchWindow{600};

// Stores `time` as UTC ISO 8601 text; a failing store is ignored.
void markQuietRelaunch(Preferences& preferences, const QDateTime& time);
// Takes the mark back: an install that did not go ahead relaunches nothing.
void clearQuietRelaunch(Preferences& preferences);
// Whether this launch follows an automatic install made within the window before `now`. A
// readable mark is removed either way; a missing or unreadable one is left alone. Never raises.
bool consumeQuietRelaunch(Preferences& preferences, const QDateTime& now);
