#pragma once

// The weekly service schedule, its JSON form and the time texts around it.

#include "platform/wake_time.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One weekly block. Values that came from the service stay as they were sent until the
// operator changes them; the editor itself writes only day codes, "HH:MM" times and the
// three kinds.
struct ScheduleBlock {
    QString day = QStringLiteral("sun");
    QString start = QStringLiteral("09:00");
    QString end = QStringLiteral("12:00");
    QString label = QStringLiteral("Service");

    // Members that are missing or not scalars take the defaults; numbers and booleans are
    // turned into text.
    static ScheduleBlock fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const ScheduleBlock&) const = default;
};

// The schedule as the editor changes it in place.
struct ServiceSchedule {
    QList<ScheduleBlock> blocks;
    int preRollMin = 30;
    int postRollMin = 15;

    // "blocks" that is not a list reads as empty and its non-object elements are skipped;
    // roll minutes that are not numbers read as their defaults, fractions dropped.
    static ServiceSchedule fromJson(const QJsonObject& json);
    // Exactly "blocks", "pre_roll_min" and "post_roll_min".
    QJsonObject toJson() const;
    bool operator==(const ServiceSchedule&) const = default;
};

// A block longer than three hours, with the question put to the operator about it.
struct LongBlock {
    ScheduleBlock block;
    QString warning;
    QString hours; // its length: "4", "3.5"
};

// The seven day codes, Sunday first.
const QList<QString>& dayCodes();
// The three kinds of block the editor offers, in the order it lists them.
const QList<QString>& blockKinds();

bool hasService(const ServiceSchedule& schedule);
bool hasPractice(const ServiceSchedule& schedule);
QList<LongBlock> longBlocks(const ServiceSchedule& schedule);
// The first block before the one at `index` whose time overlaps its time in the week, or none.
// A block listed twice is no overlap of itself (it is a duplicate); a block of no length
// overlaps nothing.
std::optional<qsizetype> overlapsEarlier(const ServiceSchedule& schedule, qsizetype index);

// "18:30" as "6:30 PM".
QString clockLabel(const QString& time);
// What the operator typed ("9", "930", "9:30 p.m.") as "HH:MM", or none.
std::optional<QString> parseTypedTime(const QString& text);
// "sun" as "Sun".
QString dayName(const QString& code);
// "sun" as "Sunday"; an unknown code as dayName gives it.
QString fullDayName(const QString& code);
// A block as the operator reads it: "Sunday 9:00 AM – 2:00 PM".
QString blockName(const ScheduleBlock& block);
// A time-zone name as a volunteer reads it: the city of "America/Chicago" ("Chicago"), "UTC"
// for the zones that are UTC by another name; others as they are.
QString timeZoneText(const QString& tz);
// "Next: Sun 9:00 AM · Service" from a schedule document's "next_block", or none.
std::optional<QString> nextTimeLine(const std::optional<QJsonObject>& document);

// Each block's start less the pre-roll as a weekly time, sorted and without repeats. Blocks
// with an unknown day code or an unreadable start are skipped.
QList<WakeTime> wakeTimes(const ServiceSchedule& schedule);
