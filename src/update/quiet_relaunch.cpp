/*
 * Tells a launch that follows an automatic install from an ordinary one by a timestamp in the
 * preferences, written before the install and removed when it is read.
 */
#include "update/quiet_relaunch.h"

#include "platform/preference_keys.h"

void markQuietRelaunch(Preferences& preferences, const QDateTime& time) {
    try {
        preferences.set(PreferenceKeys::quietRelaunchAt, time.toUTC().toString(Qt::ISODateWithMs));
    } catch (...) {
        // Without the mark the relaunched application only shows its window.
    }
}

void clearQuietRelaunch(Preferences& preferences) {
    try {
        preferences.clear(PreferenceKeys::quietRelaunchAt);
    } catch (...) {
        // A mark left behind expires by itself.
    }
}

bool consumeQuietRelaunch(Preferences& preferences, const QDateTime& now) {
    try {
        const QDateTime at =
            QDateTime::fromString(preferences.get(PreferenceKeys::quietRelaunchAt), Qt::ISODate);
        if (!at.isValid())
            return false;
        // Removed before the age is judged, so that a second launch cannot match the same mark.
        preferences.clear(PreferenceKeys::quietRelaunchAt);
        const qint64 since = at.msecsTo(now);
        // With the window of 600 s, 599,999 ms passes; 600,000 ms or a mark later than `now` does
        // not.
        return since >= 0 && since < std::chrono::milliseconds(quietRelaunchWindow).count();
    } catch (...) {
        return false;
    }
}
