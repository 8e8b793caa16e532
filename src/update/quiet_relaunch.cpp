#include "update/quiet_relaunch.h"

namespace {
const QString markKey = QStringLiteral("update_quiet_relaunch_at");
}

void markQuietRelaunch(Preferences& preferences, const QDateTime& time) {
    try {
        preferences.setValue(markKey, time.toUTC().toString(Qt::ISODateWithMs));
    } catch (...) {
        // Without the mark the relaunched application only shows its window.
    }
}

void clearQuietRelaunch(Preferences& preferences) {
    try {
        preferences.remove(markKey);
    } catch (...) {
        // A mark left behind expires by itself.
    }
}

bool consumeQuietRelaunch(Preferences& preferences, const QDateTime& now) {
    try {
        const QDateTime at =
            QDateTime::fromString(preferences.value(markKey).toString(), Qt::ISODate);
        if (!at.isValid())
            return false;
        preferences.remove(markKey);
        const qint64 since = at.msecsTo(now);
        return since >= 0 && since < std::chrono::milliseconds(quietRelaunchWindow).count();
    } catch (...) {
        return false;
    }
}
