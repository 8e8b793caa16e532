/*
 * Converts the weekly schedule from and to JSON, examines its blocks and puts days, times and
 * zones into words. Blocks keep their times as text, and each calculation parses them afresh into
 * minutes. Lengths are then taken modulo a day and positions modulo a week, which lets a block run
 * past midnight and Saturday run into Sunday. Most readers are lenient and count an unreadable
 * number as 0, but parseTypedTime() and wakeTimes() turn such input away.
 */
#include "worker/schedule.h"

#include "base/json_read.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int longBlockMinutes = 180;
constexpr qint64 minutesPerDay = 1440;
constexpr qint64 minutesPerWeek = 7 * minutesPerDay;

// A whole number of minutes from a JSON number, fraction dropped; anything else gives def.
int wholeMinutes(const QJsonObject& json, const QString& key, int def) {
    const std::optional<double> value = jsonNumber(json, key);
    if (!value)
        return def;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Clamped while still a double, because converting a double outside the range of int is
    // undefined behaviour. -2.7 gives -2; negative minutes are let through.
    return int(std::clamp(std::trunc(*value), lowest, highest));
}

// Minutes since midnight of an "HH:MM" text, for durations: unreadable parts count as 0.
qint64 minutesOf(const QString& time) {
    // "18:30" gives 18 * 60 + 30 = 1110. Nothing is range-checked, so "25:00" gives 1500, and
    // callers have to wrap the result themselves.
    const QStringList parts = time.split(QLatin1Char(':'));
    const qint64 hour = parts.value(0).toInt();
    const qint64 minutes = parts.size() > 1 ? parts.at(1).toInt() : 0;
    return hour * 60 + minutes;
}

// Hours to one decimal, halves away from zero, without a decimal when whole: 4, 3.5.
QString hoursText(qint64 minutes) {
    // A tenth of an hour is 6 minutes, and adding 3 first makes the integer division round: 210
    // gives 213 / 6 = 35, shown as "3.5", and 183 gives 186 / 6 = 31, shown as "3.1". Holds for
    // lengths of zero or more.
    const qint64 tenths = (minutes + 3) / 6;
    if (tenths % 10 == 0)
        return QString::number(tenths / 10);
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

} // namespace

// The position in this list is the day's number, Sunday being 0: weekSpan() and wakeTimes()
// multiply it by a day's minutes and fullDayName() indexes its own list with it, so the order must
// not change.
const QList<QString>& dayCodes() {
    static const QList<QString> codes = {
        QStringLiteral("sun"), QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
        QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat")};
    return codes;
}

// longBlocks() filters by this list, while hasService() and hasPractice() compare with their own
// copies of the texts; a renamed kind has to change in all of them.
const QList<QString>& blockKinds() {
    static const QList<QString> kinds = {QStringLiteral("Rehearsal"), QStringLiteral("Sound check"),
                                         QStringLiteral("Service")};
    return kinds;
}

ScheduleBlock ScheduleBlock::fromJson(const QJsonObject& json) {
    const ScheduleBlock defaults;
    // Filled by position, in the order the struct declares its members. All four are texts, so the
    // compiler would not notice a swap.
    return {asText(json, "day", defaults.day), asText(json, "start", defaults.start),
            asText(json, "end", defaults.end), asText(json, "label", defaults.label)};
}

QJsonObject ScheduleBlock::toJson() const {
    return {{"day", day}, {"start", start}, {"end", end}, {"label", label}};
}

ServiceSchedule ServiceSchedule::fromJson(const QJsonObject& json) {
    const ServiceSchedule defaults;
    ServiceSchedule schedule;
    for (const QJsonValue& block : json.value("blocks").toArray()) {
        if (block.isObject())
            schedule.blocks.append(ScheduleBlock::fromJson(block.toObject()));
    }
    schedule.preRollMin = wholeMinutes(json, "pre_roll_min", defaults.preRollMin);
    schedule.postRollMin = wholeMinutes(json, "post_roll_min", defaults.postRollMin);
    return schedule;
}

QJsonObject ServiceSchedule::toJson() const {
    QJsonArray list;
    for (const ScheduleBlock& block : blocks)
        list.append(block.toJson());
    return {{"blocks", list}, {"pre_roll_min", preRollMin}, {"post_roll_min", postRollMin}};
}

bool hasService(const ServiceSchedule& schedule) {
    return std::any_of(schedule.blocks.begin(), schedule.blocks.end(),
                       [](const ScheduleBlock& b) { return b.label == QLatin1String("Service"); });
}

bool hasPractice(const ServiceSchedule& schedule) {
    return std::any_of(schedule.blocks.begin(), schedule.blocks.end(), [](const ScheduleBlock& b) {
        return b.label == QLatin1String("Rehearsal") || b.label == QLatin1String("Sound check");
    });
}

QList<LongBlock> longBlocks(const ServiceSchedule& schedule) {
    QList<LongBlock> found;
    for (const ScheduleBlock& block : schedule.blocks) {
        // Blocks from the service may carry other labels; those get no question.
        if (!blockKinds().contains(block.label))
            continue;
        // An end before the start runs past midnight.
        const qint64 duration =
            ((minutesOf(block.end) - minutesOf(block.start)) % 1440 + 1440) % 1440;
        // From 22:00 to 02:00 is 120 - 1320 = -1200, wrapped to 240 minutes, so it is reported as
        // "4" hours. Exactly 180 minutes is still accepted, and an end equal to the start counts
        // as 0 minutes, not as a whole day.
        if (duration <= longBlockMinutes)
            continue;
        const QString hours = hoursText(duration);
        found.append({block,
                      QStringLiteral("This %1 is %2 hours long. Services are usually under "
                                     "3 hours — keep it?")
                          .arg(block.label.toLower(), hours),
                      hours});
    }
    return found;
}

namespace {
// A block's place in the week: its start in minutes from Sunday midnight and its length; none
// for a day that is no day code.
struct WeekSpan {
    qint64 start;
    // From 0 to 1439, so no block reaches round the week to itself.
    qint64 length;
};
std::optional<WeekSpan> weekSpan(const ScheduleBlock& block) {
    const qsizetype day = dayCodes().indexOf(block.day);
    if (day < 0)
        return std::nullopt;
    const qint64 start = minutesOf(block.start);
    return WeekSpan{(day * minutesPerDay + start) % minutesPerWeek,
                    ((minutesOf(block.end) - start) % minutesPerDay + minutesPerDay) %
                        minutesPerDay};
}

// On the weekly clock, so that Saturday night runs into Sunday morning.
bool overlap(const WeekSpan& a, const WeekSpan& b) {
    // Minutes to go forward from one start to the other. The remainder of a negative number is
    // negative in C++, hence the second wrap: from Saturday 22:00 (9960) to Sunday 01:00 (60) is
    // -9900, which becomes 180.
    const auto after = [](qint64 from, qint64 to) {
        return ((to - from) % minutesPerWeek + minutesPerWeek) % minutesPerWeek;
    };
    // Either block may start first, so both directions are tried. The comparison is strict: a
    // block from 09:00 to 12:00 has length 180 and one starting at 12:00 lies 180 ahead, so
    // back-to-back blocks do not overlap.
    return a.length > 0 && b.length > 0 &&
           (after(a.start, b.start) < a.length || after(b.start, a.start) < b.length);
}
} // namespace

std::optional<qsizetype> overlapsEarlier(const ServiceSchedule& schedule, qsizetype index) {
    const QList<ScheduleBlock>& blocks = schedule.blocks;
    if (index < 0 || index >= blocks.size())
        return std::nullopt;
    const std::optional<WeekSpan> span = weekSpan(blocks[index]);
    if (!span)
        return std::nullopt;
    for (qsizetype i = 0; i < index; ++i) {
        // Equality covers the label too, so two blocks at the same time with different labels
        // still overlap.
        if (blocks[i] == blocks[index])
            continue;
        const std::optional<WeekSpan> other = weekSpan(blocks[i]);
        if (other && overlap(*span, *other))
            return i;
    }
    return std::nullopt;
}

QString clockLabel(const QString& time) {
    // split() returns at least one part even for an empty text, so at(0) below is valid; an empty
    // time comes out as "12:00 AM".
    const QStringList parts = time.split(QLatin1Char(':'));
    const int hour = parts.at(0).toInt();
    const QString minutes =
        parts.size() > 1 ? parts.at(1).rightJustified(2, QLatin1Char('0')) : QStringLiteral("00");
    // Hours 0 and 12 both give 0 here and are shown as 12: "00:15" is "12:15 AM" and "12:15" is
    // "12:15 PM".
    const int twelve = ((hour % 12) + 12) % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(twelve == 0 ? 12 : twelve)
        .arg(minutes, hour > 11 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

std::optional<QString> parseTypedTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})(?:[:.]?(\\d{2}))?\\s*(?:([ap])\\.?\\s*m?\\.?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // The hour group first grabs two digits and gives one back if the rest does not fit: "930" is
    // tried as 93 and 0, then matches as 9 and 30, while "1230" stays 12 and 30.
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minutes = match.hasCaptured(2) ? match.captured(2).toInt() : 0;
    if (minutes >= 60)
        return std::nullopt;
    if (match.hasCaptured(3)) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the afternoon's 12 is added, so "12 am" is 00:00
        // and "12 pm" is 12:00. Without a or p the hour is read on the 24-hour clock.
        hour = hour % 12 +
               (match.captured(3).compare(QLatin1String("p"), Qt::CaseInsensitive) == 0 ? 12 : 0);
    } else if (hour > 23) {
        return std::nullopt;
    }
    return QStringLiteral("%1:%2")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'));
}

QString dayName(const QString& code) {
    if (code.isEmpty())
        return code;
    return code.left(1).toUpper() + code.mid(1);
}

QString fullDayName(const QString& code) {
    static const QStringList names = {QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                                      QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"),
                                      QStringLiteral("Thursday"), QStringLiteral("Friday"),
                                      QStringLiteral("Saturday")};
    // The names stand in the same order as dayCodes(), so one index serves both lists.
    const qsizetype index = dayCodes().indexOf(code);
    return index < 0 ? dayName(code) : names.at(index);
}

QString blockName(const ScheduleBlock& block) {
    return QStringLiteral("%1 %2 – %3")
        .arg(fullDayName(block.day), clockLabel(block.start), clockLabel(block.end));
}

QString timeZoneText(const QString& tz) {
    static const QStringList utc = {
        QStringLiteral("UTC"),           QStringLiteral("Etc/UTC"),   QStringLiteral("Etc/UCT"),
        QStringLiteral("Etc/Universal"), QStringLiteral("Etc/Zulu"),  QStringLiteral("Etc/GMT"),
        QStringLiteral("Etc/GMT0"),      QStringLiteral("Etc/GMT+0"), QStringLiteral("Etc/GMT-0"),
        QStringLiteral("Etc/Greenwich"), QStringLiteral("UCT"),       QStringLiteral("Universal"),
        QStringLiteral("Zulu"),          QStringLiteral("GMT"),       QStringLiteral("Greenwich")};
    const QString name = tz.trimmed();
    // Has to come before the offset pattern, which would turn "Etc/GMT+0" into "UTC−0".
    if (utc.contains(name, Qt::CaseInsensitive))
        return QStringLiteral("UTC");
    // "Etc/GMT+5" is five hours behind UTC: the sign is the other way round.
    static const QRegularExpression offset(QStringLiteral("^Etc/GMT([+-])(\\d{1,2})$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = offset.match(name); match.hasMatch())
        return QStringLiteral("UTC%1%2").arg(
            match.captured(1) == QLatin1String("+") ? QStringLiteral("−") : QStringLiteral("+"),
            QString::number(match.captured(2).toInt()));
    // Offsets are dealt with before this point, because the cut at the slash would leave "GMT+5"
    // with its reversed sign.
    if (!name.contains(QLatin1Char('/')))
        return name;
    // Only the last part is kept, so "America/Argentina/Buenos_Aires" becomes "Buenos Aires".
    return name.section(QLatin1Char('/'), -1).replace(QLatin1Char('_'), QLatin1Char(' '));
}

std::optional<QString> nextTimeLine(const std::optional<QJsonObject>& document) {
    if (!document)
        return std::nullopt;
    const std::optional<QJsonObject> next = jsonObject(*document, "next_block");
    if (!next)
        return std::nullopt;
    // All three texts go in with one arg() call, so a "%2" inside a label from the service is
    // shown as it is and not filled in as a placeholder.
    return QStringLiteral("Next: %1 %2 · %3")
        .arg(dayName(asText(*next, "day")), clockLabel(asText(*next, "start")),
             asText(*next, "label"));
}

QList<WakeTime> wakeTimes(const ServiceSchedule& schedule) {
    constexpr qint64 week = 7 * 1440;
    QSet<qint64> minutes;
    for (const ScheduleBlock& block : schedule.blocks) {
        const qsizetype day = dayCodes().indexOf(block.day);
        const QStringList parts = block.start.split(QLatin1Char(':'));
        bool hourOk = false;
        bool minuteOk = false;
        const qint64 hour = parts.value(0).toInt(&hourOk);
        const qint64 minute = parts.value(1).toInt(&minuteOk);
        // Parsed strictly here and not with minutesOf(), which would read a broken start as
        // midnight and add a wake time nobody asked for.
        if (day < 0 || parts.size() < 2 || !hourOk || !minuteOk)
            continue;
        // The pre-roll can reach back into the day or week before: Sunday 00:15 less 30 is -15,
        // which wraps to 10065, Saturday 23:45.
        const qint64 at = day * 1440 + hour * 60 + minute - schedule.preRollMin;
        minutes.insert(((at % week) + week) % week);
    }
    // The set has merged equal times but keeps no order, so the sort is what puts them in week
    // order.
    QList<qint64> sorted(minutes.begin(), minutes.end());
    std::sort(sorted.begin(), sorted.end());
    QList<WakeTime> times;
    for (const qint64 m : sorted)
        times.append({int(m / 1440), int(m % 1440 / 60), int(m % 60)});
    return times;
}
