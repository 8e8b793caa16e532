/*
 * Checks the schedule code with Qt Test, from reading typed times and JSON to the text shown for
 * days, times, zones and warnings. Most tests are table driven: a slot ending in _data fills rows
 * of input and expected output, and Qt runs the slot of the same base name once for each row. The
 * remaining tests build their schedules inline where one fixed case is enough. Each run creates
 * its own values, so no state passes between rows and their order doesn't matter. Where a function
 * may return nothing, the tables hold a null string or -1, which the test turns into std::nullopt
 * before comparing.
 */
#include "worker/schedule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using Doc = QJsonObject;

// QTest keeps column values as QVariant-compatible types, so a type used in addColumn and QFETCH
// has to be known to the meta-type system. ScheduleBlock is a column in blockFromJson and the
// optional object is one in nextTimeLine.
Q_DECLARE_METATYPE(ScheduleBlock)
Q_DECLARE_METATYPE(std::optional<QJsonObject>)

char* toString(const ScheduleBlock& block) {
    // QCOMPARE finds this overload through the argument's namespace and uses it to print both
    // blocks when they differ. QTest::toString allocates the returned buffer and QCOMPARE frees
    // it, so it must not point at a temporary or a literal.
    return QTest::toString(QJsonDocument(block.toJson()).toJson(QJsonDocument::Compact));
}

namespace {
// Wraps one block in a schedule for the length tests. The day and the 30 and 15 minute rolls are
// fixed because those tests vary only the times and the label.
ServiceSchedule oneBlock(const QString& start, const QString& end, const QString& label) {
    return {{{"sun", start, end, label}}, 30, 15};
}
} // namespace

// Several slots share their name with the function they test. Inside the class the slot hides that
// function, so calls need the leading :: to reach the global one; without it the slot would be
// found instead.
class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    void parseTypedTime_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("time"); // null: nothing
        // The text serves as both row name and input. With no separator the last two digits are
        // the minutes, so 930 and 0930 both give 09:30; a dot, outer spaces and either case of the
        // suffix are accepted too.
        for (const char* typed : {"930", "9:30", "9.30", "0930", "9:30am", " 9:30 AM "})
            QTest::newRow(typed) << typed << "09:30";
        QTest::newRow("9") << "9"
                           << "09:00";
        QTest::newRow("9:30 p.m.") << "9:30 p.m."
                                   << "21:30";
        QTest::newRow("9:30 P.M.") << "9:30 P.M."
                                   << "21:30";
        QTest::newRow("9p") << "9p"
                            << "21:00";
        QTest::newRow("21:30") << "21:30"
                               << "21:30";
        // Twelve is the special case of the 12-hour clock: 12am becomes hour 0, while 12 pm stays
        // 12 instead of becoming 24.
        QTest::newRow("12am") << "12am"
                              << "00:00";
        QTest::newRow("12 pm") << "12 pm"
                               << "12:00";
        // A bare 0 is read on the 24-hour clock and means midnight, although 0am is refused below.
        QTest::newRow("0") << "0"
                           << "00:00";
        QTest::newRow("123 as 1:23") << "123"
                                     << "01:23";
        QTest::newRow("23:59") << "23:59"
                               << "23:59";
        // Input that must be refused, not repaired: with a suffix the hour runs from 1 to 12,
        // without one it stops at 23, and minutes need two digits up to 59. Leftover characters
        // and five digits also fail. The null QString stands for no result.
        for (const char* typed : {"13pm", "0am", "24:00", "9:75", "9:60", "9:5", "7:7", "", "abc",
                                  "9:30x", "9:30 pmm", "12345", "-1"})
            QTest::newRow(typed) << typed << QString();
    }
    void parseTypedTime() {
        QFETCH(QString, typed);
        QFETCH(QString, time);
        const std::optional<QString> parsed = ::parseTypedTime(typed);
        // Tests isNull, not isEmpty, so only a row that stored QString() expects nullopt.
        QCOMPARE(parsed, time.isNull() ? std::nullopt : std::optional(time));
    }

    void clockLabel_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("label");
        QTest::newRow("09:00") << "09:00"
                               << "9:00 AM";
        QTest::newRow("12:00") << "12:00"
                               << "12:00 PM";
        QTest::newRow("00:30") << "00:30"
                               << "12:30 AM";
        QTest::newRow("18:30") << "18:30"
                               << "6:30 PM";
        QTest::newRow("11:59") << "11:59"
                               << "11:59 AM";
        // Unlike parseTypedTime, clockLabel refuses nothing: missing minutes count as 00 and a
        // single minute digit is padded, so 7:5 reads 7:05 AM.
        QTest::newRow("no minutes") << "9"
                                    << "9:00 AM";
        QTest::newRow("one-digit minutes") << "7:5"
                                           << "7:05 AM";
        // An hour that can't be read counts as 0, which the 12-hour clock shows as 12, and the
        // minutes are still kept.
        QTest::newRow("unreadable hour") << "x:15"
                                         << "12:15 AM";
        QTest::newRow("empty") << ""
                               << "12:00 AM";
    }
    void clockLabel() {
        QFETCH(QString, time);
        QFETCH(QString, label);
        QCOMPARE(::clockLabel(time), label);
    }

    void dayNames_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("full");
        QTest::newRow("sun") << "sun"
                             << "Sun"
                             << "Sunday";
        QTest::newRow("wed") << "wed"
                             << "Wed"
                             << "Wednesday";
        QTest::newRow("sat") << "sat"
                             << "Sat"
                             << "Saturday";
        // A code that isn't a known day is shown with its first letter raised, and the short and
        // full names are then the same.
        QTest::newRow("unknown") << "xmas"
                                 << "Xmas"
                                 << "Xmas";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void dayNames() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, full);
        QCOMPARE(::dayName(code), name);
        QCOMPARE(fullDayName(code), full);
    }

    void blockName() {
        // The name is built from the full day and the two clock labels; the block's own label does
        // not appear in it.
        QCOMPARE(::blockName({"sun", "09:00", "14:00", "Service"}),
                 QString("Sunday 9:00 AM – 2:00 PM"));
        // A block that runs past midnight is named after the day it starts on, with no mark on the
        // end time.
        QCOMPARE(::blockName({"fri", "23:30", "00:15", "Rehearsal"}),
                 QString("Friday 11:30 PM – 12:15 AM"));
    }

    void longBlocks_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("warning"); // empty: not long
        // The limit is exclusive: 180 minutes gives no warning and 181 does.
        QTest::newRow("exactly 3 hours") << "09:00"
                                         << "12:00"
                                         << "Service"
                                         << "";
        // The length is compared in minutes and rounded only for display. 181 / 60 is about 3.02,
        // so the text says 3 hours even though the block is over the limit.
        QTest::newRow("181 minutes") << "09:00"
                                     << "12:01"
                                     << "Service"
                                     << "This service is 3 hours long. Services are usually "
                                        "under 3 hours — keep it?";
        QTest::newRow("3.5 hours") << "09:00"
                                   << "12:30"
                                   << "Rehearsal"
                                   << "This rehearsal is 3.5 hours long. Services are usually "
                                      "under 3 hours — keep it?";
        // 183 / 60 is 3.05, which must round up to 3.1. As a double 3.05 lies slightly below the
        // half, so formatting the quotient directly to one decimal would give 3.0.
        QTest::newRow("183 minutes round up") << "09:00"
                                              << "12:03"
                                              << "Sound check"
                                              << "This sound check is 3.1 hours long. Services "
                                                 "are usually under 3 hours — keep it?";
        // An end before the start falls on the next day: 60 - 1380 is -1320, and adding 1440 gives
        // 120 minutes.
        QTest::newRow("past midnight, 2 hours") << "23:00"
                                                << "01:00"
                                                << "Service"
                                                << "";
        QTest::newRow("past midnight, 4 hours")
            << "22:00"
            << "02:00"
            << "Service"
            << "This service is 4 hours long. Services are usually under 3 hours — keep it?";
        // Equal times mean a block of no length, not one of 24 hours.
        QTest::newRow("start equals end") << "10:00"
                                          << "10:00"
                                          << "Service"
                                          << "";
        // Twelve hours pass without a warning because the label is not one of the kinds that are
        // checked.
        QTest::newRow("other label") << "08:00"
                                     << "20:00"
                                     << "Youth night"
                                     << "";
        // The unreadable end becomes minute 0, so the length is 0 - 1200 + 1440 = 240 minutes.
        QTest::newRow("unreadable end counts as midnight")
            << "20:00"
            << "late"
            << "Service"
            << "This service is 4 hours long. Services are usually under 3 hours — keep it?";
    }
    void longBlocks() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, label);
        QFETCH(QString, warning);
        const ServiceSchedule schedule = oneBlock(start, end, label);
        const QList<LongBlock> found = ::longBlocks(schedule);
        // Comes before the indexing below: a failed QCOMPARE returns from the test, so found[0] is
        // never read from an empty list.
        QCOMPARE(found.size(), warning.isEmpty() ? 0 : 1);
        // The hours field has to hold the rounded value as well. For 181 minutes an unrounded
        // quotient would print as 3.01667 and not match the 3 in the warning.
        if (!warning.isEmpty()) {
            QCOMPARE(found[0].warning, warning);
            QCOMPARE(found[0].block, schedule.blocks[0]);
            // The hours the dialog names are the ones the warning gives.
            QVERIFY(warning.contains(QString(" is %1 hours long.").arg(found[0].hours)));
        }
    }

    void longBlocksKeepsOrder() {
        // The blocks last 5, 1 and 4 hours, so the middle one must drop out while the other two
        // stay in list order.
        const ServiceSchedule schedule{{{"sun", "08:00", "13:00", "Service"},
                                        {"mon", "09:00", "10:00", "Service"},
                                        {"wed", "18:00", "22:00", "Rehearsal"}},
                                       30,
                                       15};
        const QList<LongBlock> found = ::longBlocks(schedule);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].block.day, QString("sun"));
        QCOMPARE(found[1].block.day, QString("wed"));
    }

    // The block at the end of the list against those before it.
    void overlapsEarlier_data() {
        QTest::addColumn<QList<ScheduleBlock>>("blocks");
        // The expected value is the index of the earlier block that the last one overlaps.
        QTest::addColumn<int>("overlapped"); // -1: none
        const ScheduleBlock sunday{"sun", "09:00", "12:00", "Service"};
        QTest::newRow("inside another")
            << QList<ScheduleBlock>{sunday, {"sun", "10:30", "12:00", "Service"}} << 0;
        QTest::newRow("starting before it")
            << QList<ScheduleBlock>{sunday, {"sun", "08:00", "09:30", "Sound check"}} << 0;
        // Ends are exclusive, so a block may start at the very minute another finishes.
        QTest::newRow("back to back")
            << QList<ScheduleBlock>{sunday, {"sun", "12:00", "13:00", "Rehearsal"}} << -1;
        QTest::newRow("another day")
            << QList<ScheduleBlock>{sunday, {"mon", "09:00", "12:00", "Service"}} << -1;
        // The Wednesday block at index 0 doesn't clash, so the result must be the position in the
        // whole list, not a count of blocks on the same day.
        QTest::newRow("the second of three")
            << QList<ScheduleBlock>{{"wed", "18:30", "20:30", "Rehearsal"},
                                    sunday,
                                    {"sun", "11:00", "13:00", "Service"}}
            << 1;
        // The Sunday block reaches Monday 01:00 and so covers 00:30 to 01:00, which a comparison
        // of day codes alone would miss.
        QTest::newRow("past midnight into the next day")
            << QList<ScheduleBlock>{{"mon", "00:30", "01:00", "Rehearsal"},
                                    {"sun", "23:00", "01:00", "Rehearsal"}}
            << 0;
        // The week is circular. Counted in minutes from Sunday 00:00, Saturday 23:00 is 10020 and
        // the block ends at 10140, which is 60 past the week's 10080 and so overlaps Sunday's
        // first half hour.
        QTest::newRow("Saturday night into Sunday")
            << QList<ScheduleBlock>{{"sun", "00:00", "00:30", "Sound check"},
                                    {"sat", "23:00", "01:00", "Rehearsal"}}
            << 0;
        // An identical block is deliberately not reported as an overlap, although its times
        // coincide.
        QTest::newRow("listed twice is a duplicate") << QList<ScheduleBlock>{sunday, sunday} << -1;
        QTest::newRow("of no length")
            << QList<ScheduleBlock>{sunday, {"sun", "10:00", "10:00", "Service"}} << -1;
        QTest::newRow("not a day")
            << QList<ScheduleBlock>{sunday, {"sunday", "10:00", "11:00", "Service"}} << -1;
    }
    void overlapsEarlier() {
        QFETCH(QList<ScheduleBlock>, blocks);
        QFETCH(int, overlapped);
        const ServiceSchedule schedule{blocks, 30, 15};
        // The index of the last block is size - 1, so every row needs at least one block.
        QCOMPARE(::overlapsEarlier(schedule, blocks.size() - 1),
                 overlapped < 0 ? std::nullopt : std::optional<qsizetype>(overlapped));
        QCOMPARE(::overlapsEarlier(schedule, 0), std::nullopt); // nothing before the first
    }

    void timeZoneText_data() {
        QTest::addColumn<QString>("tz");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a city") << "America/Chicago"
                                << "Chicago";
        QTest::newRow("two words") << "America/Los_Angeles"
                                   << "Los Angeles";
        // Only the part after the last slash is shown, with underscores turned into spaces.
        QTest::newRow("three parts") << "America/Argentina/Buenos_Aires"
                                     << "Buenos Aires";
        QTest::newRow("Etc/UTC") << "Etc/UTC"
                                 << "UTC";
        QTest::newRow("UTC") << "UTC"
                             << "UTC";
        QTest::newRow("Etc/GMT") << "Etc/GMT"
                                 << "UTC";
        // Etc zone names carry the reverse of the usual sign: Etc/GMT+5 is five hours behind UTC.
        // The expected text uses the true minus sign, not a hyphen.
        QTest::newRow("hours behind") << "Etc/GMT+5"
                                      << "UTC−5";
        QTest::newRow("hours ahead") << "Etc/GMT-10"
                                     << "UTC+10";
        QTest::newRow("no city") << "CET"
                                 << "CET";
        QTest::newRow("this computer") << "this computer"
                                       << "this computer";
    }
    void timeZoneText() {
        QFETCH(QString, tz);
        QFETCH(QString, shown);
        QCOMPARE(::timeZoneText(tz), shown);
    }

    void kinds_data() {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("practice");
        QTest::newRow("none") << QStringList() << false << false;
        QTest::newRow("service") << QStringList{"Service"} << true << false;
        QTest::newRow("rehearsal") << QStringList{"Rehearsal"} << false << true;
        // A sound check counts as practice just as a rehearsal does, and one schedule can hold
        // both kinds.
        QTest::newRow("sound check and service")
            << QStringList{"Sound check", "Service"} << true << true;
        QTest::newRow("case matters") << QStringList{"service", "rehearsal"} << false << false;
    }
    void kinds() {
        QFETCH(QStringList, labels);
        QFETCH(bool, service);
        QFETCH(bool, practice);
        ServiceSchedule schedule;
        for (const QString& label : labels)
            schedule.blocks.append({"sun", "09:00", "10:00", label});
        QCOMPARE(hasService(schedule), service);
        QCOMPARE(hasPractice(schedule), practice);
    }

    void scheduleFromJson_data() {
        QTest::addColumn<Doc>("json");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("pre");
        QTest::addColumn<int>("post");
        QTest::newRow("empty") << Doc{} << 0 << 30 << 15;
        // Fractions are cut toward zero, so -2.5 gives -2, where rounding down would give -3.
        // Negative rolls are kept.
        QTest::newRow("fractions dropped")
            << Doc{{"pre_roll_min", 45.9}, {"post_roll_min", -2.5}} << 0 << 45 << -2;
        // A number inside a string is not parsed; like null, it leaves the default in place.
        QTest::newRow("rolls of other types")
            << Doc{{"pre_roll_min", "45"}, {"post_roll_min", QJsonValue()}} << 0 << 30 << 15;
        // Converting a double beyond the int range is undefined in C++, so the value has to be
        // limited before the cast.
        QTest::newRow("huge roll stays an int")
            << Doc{{"pre_roll_min", 1e300}} << 0 << std::numeric_limits<int>::max() << 15;
        QTest::newRow("blocks not a list") << Doc{{"blocks", Doc{{"day", "mon"}}}} << 0 << 30 << 15;
        // Only the empty object counts as a block, filled with defaults; the number, the string
        // and the nested list are dropped.
        QTest::newRow("non-object elements skipped")
            << Doc{{"blocks", QJsonArray{1, "mon", Doc{}, QJsonArray{}}}} << 1 << 30 << 15;
    }
    void scheduleFromJson() {
        QFETCH(Doc, json);
        QFETCH(int, blocks);
        QFETCH(int, pre);
        QFETCH(int, post);
        const ServiceSchedule schedule = ServiceSchedule::fromJson(json);
        QCOMPARE(schedule.blocks.size(), blocks);
        QCOMPARE(schedule.preRollMin, pre);
        QCOMPARE(schedule.postRollMin, post);
    }

    void blockFromJson_data() {
        QTest::addColumn<Doc>("json");
        QTest::addColumn<ScheduleBlock>("block");
        QTest::newRow("missing members take defaults")
            << Doc{} << ScheduleBlock{"sun", "09:00", "12:00", "Service"};
        // Text is taken as it stands: neither the short start nor the impossible end is corrected
        // or refused while reading.
        QTest::newRow("as sent") << Doc{{"day", "fri"},
                                        {"start", "7"},
                                        {"end", "25:99"},
                                        {"label", "Youth night"}}
                                 << ScheduleBlock{"fri", "7", "25:99", "Youth night"};
        QTest::newRow("scalars turned into text")
            << Doc{{"day", 3}, {"start", 9.5}, {"end", true}, {"label", false}}
            << ScheduleBlock{"3", "9.5", "true", "false"};
        QTest::newRow("null, list and object take defaults")
            << Doc{{"day", QJsonValue()}, {"start", QJsonArray{}}, {"label", Doc{}}}
            << ScheduleBlock{"sun", "09:00", "12:00", "Service"};
    }
    void blockFromJson() {
        QFETCH(Doc, json);
        QFETCH(ScheduleBlock, block);
        QCOMPARE(ScheduleBlock::fromJson(json), block);
    }

    void toJsonWritesExactlyTheScheduleMembers() {
        // The post-roll of 0 differs from the default of 15, so this also shows that an explicit
        // zero survives both directions.
        const ServiceSchedule schedule{
            {{"sun", "09:00", "12:00", "Service"}, {"wed", "18:30", "20:30", "Rehearsal"}}, 20, 0};
        const Doc expected{
            {"blocks",
             QJsonArray{
                 Doc{{"day", "sun"}, {"start", "09:00"}, {"end", "12:00"}, {"label", "Service"}},
                 Doc{{"day", "wed"},
                     {"start", "18:30"},
                     {"end", "20:30"},
                     {"label", "Rehearsal"}}}},
            {"pre_roll_min", 20},
            {"post_roll_min", 0}};
        // Objects are equal only if they have the same members, so an extra key in the output
        // would fail here.
        QCOMPARE(schedule.toJson(), expected);
        QCOMPARE(ServiceSchedule::fromJson(expected), schedule);
    }

    void roundTripIgnoresReplyMembers() {
        const Doc reply{{"blocks", QJsonArray{Doc{{"day", "sat"}, {"label", "Sound check"}}}},
                        {"tz", "Europe/London"},
                        {"next_block", Doc{{"day", "sat"}}},
                        {"pre_roll_min", 10}};
        const Doc written = ServiceSchedule::fromJson(reply).toJson();
        // QJsonObject returns its keys sorted, hence the alphabetical list. The outer parentheses
        // keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(written.keys(), (QStringList{"blocks", "post_roll_min", "pre_roll_min"}));
        // Absent from the reply, so the default filled in while reading is written out.
        QCOMPARE(written["post_roll_min"].toInt(), 15);
        QCOMPARE(
            written["blocks"].toArray()[0].toObject(),
            (Doc{{"day", "sat"}, {"start", "09:00"}, {"end", "12:00"}, {"label", "Sound check"}}));
    }

    void nextTimeLine_data() {
        QTest::addColumn<std::optional<Doc>>("document");
        QTest::addColumn<QString>("line"); // null: nothing
        QTest::newRow("no document") << std::optional<Doc>() << QString();
        QTest::newRow("no next block") << std::optional(Doc{{"tz", "UTC"}}) << QString();
        QTest::newRow("next block not an object")
            << std::optional(Doc{{"next_block", "sun"}}) << QString();
        QTest::newRow("next block")
            << std::optional(Doc{
                   {"next_block", Doc{{"day", "wed"}, {"start", "18:30"}, {"label", "Rehearsal"}}}})
            << "Next: Wed 6:30 PM · Rehearsal";
        // Block defaults don't apply here: a missing day stays blank, leaving two spaces, and a
        // missing start reads as midnight, not 09:00.
        QTest::newRow("empty next block")
            << std::optional(Doc{{"next_block", Doc{}}}) << "Next:  12:00 AM · ";
    }
    void nextTimeLine() {
        QFETCH(std::optional<Doc>, document);
        QFETCH(QString, line);
        QCOMPARE(::nextTimeLine(document), line.isNull() ? std::nullopt : std::optional(line));
    }
};

// Creates a main without an application object, so these tests can't rely on an event loop. The
// moc include below is needed because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_APPLESS_MAIN(TestSchedule)
#include "test_schedule.moc"
