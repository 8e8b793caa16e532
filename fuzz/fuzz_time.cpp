// The time texts Tessil reads: connection records' ISO-8601 times, epoch seconds in the
// status, the schedule's clock times and what the operator types, then the wording over the
// times read. Input: UTF-8 text, one time text a line.

#include "fuzz_support.h"
#include "wording/language.h"
#include "worker/models.h"
#include "worker/records.h"
#include "worker/schedule.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

namespace {

// Lines read per input: every two times read are also worded against each other.
constexpr qsizetype maxLines = 8;

std::optional<QDateTime> isoTime(const QString& text) {
    return ConnectionIdentity::timeMember({{QStringLiteral("at"), text}}, QStringLiteral("at"));
}

std::optional<QDateTime> epochTime(const QString& text) {
    bool number = false;
    const double seconds = text.toDouble(&number);
    if (!number)
        return std::nullopt;
    const QJsonObject cloud{{QStringLiteral("online_since"), seconds}};
    return TessilStatus(QJsonObject{{QStringLiteral("cloud"), cloud}}).onlineSince();
}

void wordTime(const QDateTime& time) {
    require(time.isValid(), "a time read is valid", time.toString(Qt::ISODate));
    keep(clockText(time));
    keep(dateTimeText(time));
}

void readTyped(const QString& text) {
    keep(clockLabel(text));
    keep(dayName(text));
    keep(fullDayName(text));
    const std::optional<QString> typed = parseTypedTime(text);
    if (!typed)
        return;
    static const QRegularExpression hhmm(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    require(hhmm.match(*typed).hasMatch(), "a typed time reads as HH:MM", *typed);
    require(parseTypedTime(*typed) == typed, "HH:MM reads as itself", *typed);
    require(parseTypedTime(clockLabel(*typed)) == typed, "a clock label reads back", *typed);
}

// The lines as a connection record's times, and as schedule blocks: each line a block's day
// and start, the next line its end.
void readRecords(const QStringList& lines, const QList<std::optional<QDateTime>>& isoTimes) {
    const QStringList keys = {QStringLiteral("created_at"), QStringLiteral("first_connected_at"),
                              QStringLiteral("last_used_at"), QStringLiteral("last_initialize_at")};
    QJsonObject record;
    for (qsizetype i = 0; i < std::min(lines.size(), keys.size()); ++i)
        record.insert(keys[i], lines[i]);
    const ConnectionIdentity connection(record);
    const std::optional<QDateTime> used = isoTimes.value(2);
    const std::optional<QDateTime> initialized = isoTimes.value(3);
    const std::optional<QDateTime> latest = used && initialized ? std::max(used, initialized)
                                            : used              ? used
                                                                : initialized;
    require(connection.lastActiveAt() == latest, "last active is the later of use and start");
    keep(connectionWhenLine(connection, fuzzNow()));

    QJsonArray blocks;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& next = lines[(i + 1) % lines.size()];
        const QJsonObject block{{QStringLiteral("day"), lines[i]},
                                {QStringLiteral("start"), lines[i]},
                                {QStringLiteral("end"), next},
                                {QStringLiteral("label"), blockKinds()[i % blockKinds().size()]}};
        blocks.append(block);
        keep(nextTimeLine(QJsonObject{{QStringLiteral("next_block"), block}}));
    }
    const ServiceSchedule schedule =
        ServiceSchedule::fromJson({{QStringLiteral("blocks"), blocks}});
    for (const ScheduleBlock& block : schedule.blocks)
        keep(blockName(block));
    for (const LongBlock& block : longBlocks(schedule))
        keep(block.warning + block.hours);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with clock changes, so that local times cross them.
    setenv("TZ", "America/New_York", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = input.split(QLatin1Char('\n')).mid(0, maxLines);

    QList<std::optional<QDateTime>> isoTimes;
    QList<QDateTime> times{fuzzNow()};
    for (const QString& line : lines) {
        readTyped(line);
        isoTimes.append(isoTime(line));
        for (const std::optional<QDateTime>& time : {isoTimes.last(), epochTime(line)})
            if (time)
                times.append(*time);
    }
    readRecords(lines, isoTimes);
    for (const QDateTime& time : times) {
        wordTime(time);
        for (const QDateTime& other : times) {
            keep(agoText(time, other));
            keep(sinceText(time, other));
        }
    }
    return 0;
}
