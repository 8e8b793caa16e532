/*
 * Prints a WakeTime, and hashes the same three fields that equality compares.
 */
#include "platform/wake_time.h"

QString WakeTime::text() const {
    return QStringLiteral("WakeTime(%1, %2:%3)").arg(weekday).arg(hour).arg(minute);
}

size_t qHash(const WakeTime& time, size_t seed) {
    return qHashMulti(seed, time.weekday, time.hour, time.minute);
}
