#pragma once

#include <QHashFunctions>
#include <QString>

// A weekly time to open the application: weekday 0 to 6 (0 = Sunday), hour, minute.
struct WakeTime {
    int weekday = 0;
    int hour = 0;
    int minute = 0;
    bool operator==(const WakeTime&) const = default;
    // "WakeTime(0, 8:30)"
    QString text() const;
};
size_t qHash(const WakeTime& time, size_t seed = 0);
