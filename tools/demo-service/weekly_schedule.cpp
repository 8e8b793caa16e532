/*
 * Turns a posted or stored weekly schedule into checked blocks and works out, for a given time,
 * whether a block's window is open and what comes next. Times are whole minutes from Sunday 00:00,
 * and differences are taken modulo one week, so a window may cross midnight or run from Saturday
 * into Sunday. Posted and kept documents go through the same parser, which throws BadRequest on
 * bad input.
 */
#include "weekly_schedule.h"

#include "http_message.h"
#include "request_fields.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

namespace {
constexpr int minutesPerDay = 1440;
constexpr int minutesPerWeek = 7 * minutesPerDay;
constexpr int maxBlocks = 14;
constexpr int longBlockMin = 180;
// The position in this list is the day number used in Block and must match `dayNames`, with Sunday
// as 0.
const QStringList dayCodes{"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
const QStringList dayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                           "Thursday", "Friday", "Saturday"};
const QStringList serviceKinds{"Service", "Rehearsal", "Sound check"};

// `%` keeps the sign in C++, so a week is added. A block on Sunday at 00:10 with 30 minutes of
// pre-roll opens at -20, which becomes 10060, Saturday 23:40.
int weekModulo(int minutes) {
    return ((minutes % minutesPerWeek) + minutesPerWeek) % minutesPerWeek;
}

int minuteOfWeek(const QDateTime& now) {
    // Qt numbers Sunday 7; the modulo makes it 0, as in `dayCodes`.
    return (now.date().dayOfWeek() % 7) * minutesPerDay + now.time().hour() * 60 +
           now.time().minute();
}

std::optional<int> parseTime(const QString& text) {
    // Two digits are required for the hour: "9:00" and "24:00" give no value.
    static const QRegularExpression pattern("^([01][0-9]|2[0-3]):([0-5][0-9])$");
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

QString timeText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QChar('0'))
        .arg(minutes % 60, 2, 10, QChar('0'));
}

QString clockText(int minutes) {
    const int hour = minutes / 60;
    // Hours 0 and 12 both show as 12: minute 5 is "12:05 AM", minute 750 is "12:30 PM".
    return QStringLiteral("%1:%2 %3")
        .arg(hour % 12 == 0 ? 12 : hour % 12)
        .arg(minutes % 60, 2, 10, QChar('0'))
        .arg(hour < 12 ? "AM" : "PM");
}

// The local time `minutes` whole minutes after the current minute, counted on the wall clock.
QDateTime minutesAhead(const QDateTime& now, int minutes) {
    // From Tuesday 10:00, 1905 minutes ahead gives 2505: one day on, and the remaining 1065
    // minutes are 17:45.
    const int fromMidnight = now.time().hour() * 60 + now.time().minute() + minutes;
    return QDateTime(now.date().addDays(fromMidnight / minutesPerDay),
                     QTime(fromMidnight % minutesPerDay / 60, fromMidnight % 60), now.timeZone());
}

QString isoWithOffset(const QDateTime& moment) {
    // Qt writes no offset for a plain local time, so the one valid at that moment is fixed first.
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate);
}
} // namespace

int WeeklySchedule::Block::length() const {
    // An end before the start means the next day: 23:00 to 01:00 is 120 minutes. Equal times give
    // 0.
    return ((end - start) % minutesPerDay + minutesPerDay) % minutesPerDay;
}

WeeklySchedule WeeklySchedule::fromPosted(const QJsonObject& document, bool allowLong) {
    WeeklySchedule schedule;
    schedule.preRollMin_ = optionalInt(document, "pre_roll_min", 0, 240).value_or(30);
    schedule.postRollMin_ = optionalInt(document, "post_roll_min", 0, 240).value_or(15);
    const QJsonValue blocks = document.value("blocks");
    if (!blocks.isUndefined() && !blocks.isNull() && !blocks.isArray())
        throw BadRequest("\"blocks\" must be a list of blocks");
    if (blocks.toArray().size() > maxBlocks)
        throw BadRequest(QStringLiteral("at most %1 blocks, please").arg(maxBlocks));
    for (const QJsonValue& item : blocks.toArray()) {
        const QJsonObject block = item.toObject();
        // Blocks are appended only after passing all checks, so size + 1 is the position of the
        // current one, counted from 1.
        const QString where = QStringLiteral("block %1").arg(schedule.blocks_.size() + 1);
        const QString day = requiredText(block, "day");
        if (!dayCodes.contains(day))
            throw BadRequest(
                QStringLiteral("%1: \"day\" must be one of %2").arg(where, dayCodes.join(", ")));
        const auto start = parseTime(requiredText(block, "start"));
        const auto end = parseTime(requiredText(block, "end"));
        if (!start || !end)
            throw BadRequest(where + ": times must look like 09:00");
        const QString label = requiredText(block, "label").trimmed();
        if (label.isEmpty())
            throw BadRequest(where + ": \"label\" is empty");
        const Block parsed{int(dayCodes.indexOf(day)), *start, *end, label};
        // Exactly 180 minutes still passes, and labels outside `serviceKinds` are not limited.
        if (!allowLong && serviceKinds.contains(label) && parsed.length() > longBlockMin)
            throw BadRequest(QStringLiteral("the %1 on %2 at %3 is over 3 hours long; send "
                                            "\"confirm_long\": true to keep it")
                                 .arg(label.toLower(), dayNames[parsed.day], timeText(*start)));
        schedule.blocks_.append(parsed);
    }
    return schedule;
}

// Long blocks are let through because toJson() does not store the confirmation. A document that
// fails the checks gives a default schedule instead of an error.
WeeklySchedule WeeklySchedule::fromKept(const QJsonObject& kept) {
    try {
        return fromPosted(kept, true);
    } catch (const BadRequest&) {
        return {};
    }
}

QJsonObject WeeklySchedule::toJson() const {
    QJsonArray blocks;
    for (const Block& block : blocks_)
        blocks.append(QJsonObject{{"day", dayCodes[block.day]},
                                  {"start", timeText(block.start)},
                                  {"end", timeText(block.end)},
                                  {"label", block.label}});
    return {{"blocks", blocks}, {"pre_roll_min", preRollMin_}, {"post_roll_min", postRollMin_}};
}

QJsonObject WeeklySchedule::document(const QDateTime& now) const {
    QJsonObject document = toJson();
    document.insert("tz", QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    document.insert("in_window", inWindow(now));
    if (blocks_.isEmpty())
        return document;
    int soonest = minutesPerWeek;
    for (const Block& block : blocks_) {
        // A window opening in this very minute counts as a week away, so the reported start lies
        // in the future.
        const int ahead =
            weekModulo(block.day * minutesPerDay + block.start - preRollMin_ - minuteOfWeek(now));
        soonest = std::min(soonest, ahead == 0 ? minutesPerWeek : ahead);
    }
    document.insert("next_window_start", isoWithOffset(minutesAhead(now, soonest)));
    if (const auto next = nextBlock(now))
        document.insert("next_block", *next);
    return document;
}

bool WeeklySchedule::hasService() const {
    return std::any_of(blocks_.cbegin(), blocks_.cend(),
                       [](const Block& block) { return block.label == "Service"; });
}

bool WeeklySchedule::inWindow(const QDateTime& now) const {
    const int nowMinute = minuteOfWeek(now);
    return std::any_of(blocks_.cbegin(), blocks_.cend(), [&](const Block& block) {
        const int opens = block.day * minutesPerDay + block.start - preRollMin_;
        // The opening minute is inside, the closing one is not. For 18:30 to 20:30 with 45 and 10
        // minutes around it, the window is 175 minutes long, 17:45 up to 20:40.
        return weekModulo(nowMinute - opens) < preRollMin_ + block.length() + postRollMin_;
    });
}

std::optional<QJsonObject> WeeklySchedule::nextBlock(const QDateTime& now) const {
    const Block* next = nullptr;
    // One more than a week, so the first block is always taken; on a tie the earlier one in the
    // list stays. A block starting now counts as next, with 0 minutes to go.
    int soonest = minutesPerWeek + 1;
    for (const Block& block : blocks_) {
        const int ahead = weekModulo(block.day * minutesPerDay + block.start - minuteOfWeek(now));
        if (ahead < soonest) {
            soonest = ahead;
            next = &block;
        }
    }
    if (!next)
        return std::nullopt;
    const QDateTime startsAt = minutesAhead(now, soonest);
    // Counts calendar days, not 24-hour spans. A block whose start has passed today is 7 days off
    // and gets its weekday name.
    const qint64 days = now.date().daysTo(startsAt.date());
    const QString day = days == 0   ? QStringLiteral("today")
                        : days == 1 ? QStringLiteral("tomorrow")
                                    : dayNames[next->day];
    return QJsonObject{
        {"day", dayCodes[next->day]},
        {"start", timeText(next->start)},
        {"end", timeText(next->end)},
        {"label", next->label},
        {"when", QStringLiteral("%1's %2 at %3").arg(day, next->label, clockText(next->start))},
        {"starts_at", isoWithOffset(startsAt)}};
}
