/*
 * Checks the exact wording that the language functions give for countdowns, modes, board names,
 * times, connection states, setup steps and errors. Most checks are tables: a slot ending in _data
 * adds named rows of input and expected text, and Qt Test then runs the slot of the same name once
 * per row, which calls the function under test and compares the result. Board and mode inputs are
 * written as JSON and parsed into a status object, while errors travel as exception pointers. The
 * present time is passed in as a fixed value, so elapsed times don't depend on the day of the run.
 * Local times do depend on the zone, which is set before the first row is built.
 */
#include "wording/language.h"
#include "worker/errors.h"
#include "worker/seat_error.h"

#include <QJsonDocument>
#include <QTest>
#include <cmath>
#include <ctime>
#include <stdexcept>

// Qt Test keeps row values as QVariant, so a type it doesn't know must be declared at global scope
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(TessilStatus)

namespace {

// Text that doesn't parse as a JSON object yields an empty object, so a typo in a row's JSON acts
// like "{}" and shows up only as unexpected wording.
TessilStatus status(const char* json) {
    return TessilStatus(QJsonDocument::fromJson(json).object());
}

// Builds a local time, so the instant it names depends on the zone that initTestCase sets.
QDateTime at(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

// Qt Test runs initTestCase first, then the other slots in the order they are declared. Many slots
// share their name with the free function they test, and inside the class the plain name would
// find the slot. The leading :: in the calls reaches the free function instead.
class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    // The expected texts further down rest on this zone: 20:07 UTC on March 5 must read 3:07 PM,
    // five hours behind, and the night of March 10 must be an hour short.
    void initTestCase() {
        // A fixed zone with clock changes, whatever the machine's own.
        qputenv("TZ", "America/New_York");
        // Makes the C library read the changed TZ; without it, a zone that was already loaded
        // could stay in use.
        tzset();
    }

    // Seconds are rounded to a whole number before being split, so 59.5 becomes 60 and reads 1:00,
    // not 0:60. Negative and NaN input both give 0:00. Minutes don't roll over into hours, and the
    // result stops at 1440:00, which is 24 hours.
    void clockLeft_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("125") << 125.0 << "2:05";
        QTest::newRow("59.5 rounds up") << 59.5 << "1:00";
        QTest::newRow("0.49 rounds down") << 0.49 << "0:00";
        QTest::newRow("negative") << -3.0 << "0:00";
        QTest::newRow("not a number") << std::nan("") << "0:00";
        QTest::newRow("an hour") << 3600.0 << "60:00";
        QTest::newRow("huge is the longest worded") << 1e300 << "1440:00";
    }

    void clockLeft() {
        // QFETCH looks the column up by the variable's name and needs the same type as addColumn,
        // so a renamed column must be renamed here too.
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(::clockLeft(seconds), expected);
    }

    // Only the mode APPLY shows a countdown. It is rounded like clockLeft: 899.6 s becomes 900 s,
    // or 15:00. A missing remaining time counts as zero and still reads as Control Mode.
    void modeChip_data() {
        QTest::addColumn<TessilStatus>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no arming") << status("{}") << "Safe Mode";
        QTest::newRow("advisory") << status(R"({"arming": {"mode": "ADVISORY"}})") << "Safe Mode";
        QTest::newRow("control")
            << status(R"({"arming": {"mode": "APPLY", "apply_remaining_s": 899.6}})")
            << "Control Mode · 15:00 left";
        QTest::newRow("control, no time")
            << status(R"({"arming": {"mode": "APPLY"}})") << "Control Mode · 0:00 left";
    }

    void modeChip() {
        // From here on the local variable hides the status() helper, which is why rows are parsed
        // in the _data slot.
        QFETCH(TessilStatus, status);
        QFETCH(QString, expected);
        QCOMPARE(::modeChip(status), expected);
    }

    // A time given by the caller replaces the one in the status: 118.6 rounds to 119 s, or 1:59,
    // although the status says 120. Outside Control Mode the given time has no effect.
    void modeChipCountsFromTheTimeGiven() {
        const TessilStatus control =
            status(R"({"arming": {"mode": "APPLY", "apply_remaining_s": 120}})");
        QCOMPARE(::modeChip(control, 118.6), QString("Control Mode · 1:59 left"));
        QCOMPARE(::modeChip(status("{}"), 118.6), QString("Safe Mode"));
    }

    // The length as the Safe Mode text, the confirmation and the success message word it.
    void controlModeSpan_data() {
        // The seconds pass through two steps, applyTtlMinutes() and then controlModeSpan(), so a
        // row fails if either one changes. Halves round up: 30 s gives 1 minute and 90 s gives 2,
        // while 20 s falls to zero and is worded as less than a minute. An explicit 0 is kept
        // apart from an absent value, which falls back to 15 minutes.
        QTest::addColumn<TessilStatus>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("20 s") << status(R"({"config": {"apply_ttl_s": 20}})")
                              << "less than a minute";
        QTest::newRow("none at all")
            << status(R"({"config": {"apply_ttl_s": 0}})") << "less than a minute";
        QTest::newRow("30 s rounds up")
            << status(R"({"config": {"apply_ttl_s": 30}})") << "1 minute";
        QTest::newRow("90 s") << status(R"({"config": {"apply_ttl_s": 90}})") << "2 minutes";
        QTest::newRow("absent") << status("{}") << "15 minutes";
    }
    void controlModeSpan() {
        QFETCH(TessilStatus, status);
        QFETCH(QString, expected);
        QCOMPARE(::controlModeSpan(status.applyTtlMinutes()), expected);
    }

    // The words are fetched while the rows are built, and each row carries the text for both
    // platforms. The test slot then compares just the one for the system it was built on, so a run
    // on one system leaves the other column unchecked.
    void platformWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("computer") << computerWord() << "Mac"
                                  << "computer";
        QTest::newRow("press") << tapWord() << "tap"
                               << "click";
        QTest::newRow("tray") << trayWord() << "menu bar"
                              << "system tray";
        QTest::newRow("tray's place") << trayPlaceWords() << "at the top of the screen"
                                      << "in your desktop's panel";
        QTest::newRow("processor") << processorWord() << "Chip"
                                   << "Processor";
        // The flag is turned into yes or no so that it fits the table's text columns.
        QTest::newRow("Local Network permission")
            << QString(hasLocalNetworkPermission() ? "yes" : "no") << "yes"
            << "no";
        QTest::newRow("microphone")
            << micAccessAdvice()
            << "In System Settings → Privacy & Security → Microphone, turn on Tessil."
            << "Tessil may use any audio input on this computer. Check that the board's USB "
               "cable is connected; Tessil notices it within half a minute.";
        QTest::newRow("update") << updateAdvice() << "Update Tessil (menu → Check for Updates)."
                                << "Update the Tessil package with your system's software updates.";
    }
    void platformWords() {
        QFETCH(QString, word);
        QFETCH(QString, mac);
        QFETCH(QString, elsewhere);
#ifdef Q_OS_MACOS
        QCOMPARE(word, mac);
#else
        QCOMPARE(word, elsewhere);
#endif
    }
    void systemNameAndCapitals() {
#if defined(Q_OS_MACOS)
        QCOMPARE(systemName(), "macOS");
#elif defined(Q_OS_LINUX)
        QCOMPARE(systemName(), "Linux");
#else
        QCOMPARE(systemName(), "OS");
#endif
        // Looks at the first letter alone; the rest of the capitalized word is not compared.
        QCOMPARE(capitalized(tapWord()).front(), tapWord().front().toUpper());
    }

    // The match is case-sensitive, and lower-case "apply" falls back to Safe Mode.
    void modeLabel() {
        QCOMPARE(::modeLabel("APPLY"), "Control Mode");
        QCOMPARE(::modeLabel("apply"), "Safe Mode");
    }

    // The rows fix an order of preference: a name that isn't blank after trimming, then the demo
    // board, then the console's ip, also trimmed. With no console object the configured console is
    // used, losing its "ip:" prefix if it has one and otherwise shown as written. An entirely
    // empty status counts as the demo board.
    void boardName_data() {
        QTest::addColumn<TessilStatus>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name trimmed")
            << status(R"({"console": {"console": "ip:10.0.0.5", "name": "  Main QL5  "}})")
            << "Main QL5";
        QTest::newRow("name beats demo")
            << status(R"({"console": {"console": "sim", "name": "Practice"}})") << "Practice";
        QTest::newRow("blank name, ip")
            << status(R"({"console": {"console": "ql", "name": "  ", "ip": " 10.0.0.5 "}})")
            << "10.0.0.5";
        QTest::newRow("demo beats ip")
            << status(R"({"console": {"console": "sim", "ip": "10.0.0.5"}})") << "Demo board";
        QTest::newRow("empty") << status("{}") << "Demo board";
        QTest::newRow("config address")
            << status(R"({"config": {"console": "ip:10.0.0.7"}})") << "10.0.0.7";
        QTest::newRow("config identifier")
            << status(R"({"config": {"console": "ql-main"}})") << "ql-main";
    }

    void boardName() {
        QFETCH(TessilStatus, status);
        QFETCH(QString, expected);
        QCOMPARE(::boardName(status), expected);
    }

    // Covers both ends of the 12-hour clock: hour 0 reads as 12 AM and hour 12 as 12 PM. Hours
    // carry no leading zero, but minutes do.
    void clockText_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("00:05") << QTime(0, 5) << "12:05 AM";
        QTest::newRow("09:15") << QTime(9, 15) << "9:15 AM";
        QTest::newRow("11:59") << QTime(11, 59) << "11:59 AM";
        QTest::newRow("12:00") << QTime(12, 0) << "12:00 PM";
        QTest::newRow("13:07") << QTime(13, 7) << "1:07 PM";
        QTest::newRow("23:59") << QTime(23, 59) << "11:59 PM";
    }

    void clockText() {
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(::clockText(QDateTime(QDate(2024, 3, 5), time)), expected);
    }

    void dateTimeText_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Mar 5") << at(2024, 3, 5, 15, 7) << "Mar 5, 3:07 PM";
        QTest::newRow("Jan 1") << at(2024, 1, 1, 0, 0) << "Jan 1, 12:00 AM";
        QTest::newRow("Dec 31") << at(2024, 12, 31, 23, 30) << "Dec 31, 11:30 PM";
    }

    void dateTimeText() {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        QCOMPARE(::dateTimeText(time), expected);
    }

    // Units are cut off, not rounded: 59 min 59 s is still 59 min. Below one minute, or when the
    // time lies in the future, the text is "just now". From exactly 24 hours (86,400,000 ms) on,
    // the date and time are shown instead.
    void agoText_data() {
        QTest::addColumn<qint64>("msecsLater");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59.999 s") << qint64(59'999) << "just now";
        QTest::newRow("in the future") << qint64(-600'000) << "just now";
        QTest::newRow("61 s") << qint64(61'000) << "1 min ago";
        QTest::newRow("59 min 59 s") << qint64(3'599'000) << "59 min ago";
        QTest::newRow("60 min") << qint64(3'600'000) << "1 h ago";
        QTest::newRow("23 h 59 min") << qint64(86'340'000) << "23 h ago";
        QTest::newRow("24 h") << qint64(86'400'000) << "Mar 5, 3:07 PM";
    }

    void agoText() {
        QFETCH(qint64, msecsLater);
        QFETCH(QString, expected);
        // The moment is fixed and "now" is moved away from it, so the 24 h row must show this very
        // moment as Mar 5, 3:07 PM.
        const QDateTime time = at(2024, 3, 5, 15, 7);
        QCOMPARE(::agoText(time, time.addMSecs(msecsLater)), expected);
    }

    // The wording goes by calendar days, not by hours elapsed. 9:30 PM yesterday is only nine and
    // a half hours before 7:00 but already gets its weekday. Weekdays stop at six days, because
    // seven days back would bear the same weekday name as today. In the clock change row, dividing
    // 23 hours by 24 would give zero days and lose the "Sunday".
    void sinceText_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const QDateTime now = at(2024, 3, 5, 7, 0);
        QTest::newRow("earlier today") << at(2024, 3, 5, 0, 10) << now << "12:10 AM";
        QTest::newRow("later today") << at(2024, 3, 5, 21, 0) << now << "9:00 PM";
        QTest::newRow("yesterday evening") << at(2024, 3, 4, 21, 30) << now << "Monday 9:30 PM";
        QTest::newRow("six days ago") << at(2024, 2, 28, 10, 0) << now << "Wednesday 10:00 AM";
        QTest::newRow("seven days ago") << at(2024, 2, 27, 10, 0) << now << "Feb 27, 10:00 AM";
        QTest::newRow("eight days ago") << at(2024, 2, 26, 10, 0) << now << "Feb 26, 10:00 AM";
        // Only 23 hours lie between these two midnights.
        QTest::newRow("yesterday, across the clock change")
            << at(2024, 3, 10, 22, 0) << at(2024, 3, 11, 9, 0) << "Sunday 10:00 PM";
    }

    void sinceText() {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE(::sinceText(time, now), expected);
    }

    // The creation time plays no part: a link with nothing but created_at reads as not connected
    // yet. Last use is the later of last_used_at and last_initialize_at, so 21:54:30 wins over
    // 21:00 and, seen from 22:00, gives 5 min ago.
    void connectionWhenLine_data() {
        QTest::addColumn<QJsonObject>("connection");
        QTest::addColumn<QString>("expected");
        QTest::newRow("never used")
            << QJsonObject{{"created_at", "2024-03-01T10:00:00Z"}} << "not connected yet";
        QTest::newRow("connected, not used since")
            << QJsonObject{{"first_connected_at", "2024-03-05T20:07:00Z"}}
            << "connected Mar 5, 3:07 PM";
        QTest::newRow("the later of use and initialisation")
            << QJsonObject{{"first_connected_at", "2024-03-01T15:00:00+00:00"},
                           {"last_used_at", "2024-03-05T21:00:00Z"},
                           {"last_initialize_at", "2024-03-05 21:54:30.123456+00:00"}}
            << "connected Mar 1, 10:00 AM · last used 5 min ago";
        QTest::newRow("only a use")
            << QJsonObject{{"last_used_at", "2024-03-05T19:00:00.5Z"}} << "last used 2 h ago";
        // A number, a word and a null are each treated as absent, so the number is not taken for a
        // count of seconds.
        QTest::newRow("times that are not times")
            << QJsonObject{{"first_connected_at", 1709650000},
                           {"last_used_at", "yesterday"},
                           {"last_initialize_at", QJsonValue::Null}}
            << "not connected yet";
    }

    void connectionWhenLine() {
        QFETCH(QJsonObject, connection);
        QFETCH(QString, expected);
        // 22:00 UTC is 5:00 PM in the test's zone. Starting from UTC pins the instant, and the
        // conversion gives the function a local time.
        const QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(22, 0), Qt::UTC).toLocalTime();
        QCOMPARE(::connectionWhenLine(ConnectionIdentity(connection), now), expected);
    }

    // The limits differ from those of agoText: "just now" lasts until two minutes, hours run up to
    // 47, and whole days follow from 48 h. 71 h 59 min is still 2 days, since the remainder is
    // dropped.
    void lastSeenLabel_data() {
        QTest::addColumn<QString>("text"); // null: absent
        QTest::addColumn<QString>("expected");
        // Now is 2024-03-05 22:00 UTC.
        QTest::newRow("119 s") << QString("2024-03-05T21:58:01Z") << "just now";
        QTest::newRow("2 min") << QString("2024-03-05T21:58:00Z") << "2 min ago";
        QTest::newRow("59 min 59 s") << QString("2024-03-05T21:00:01Z") << "59 min ago";
        QTest::newRow("60 min") << QString("2024-03-05T21:00:00Z") << "1 h ago";
        QTest::newRow("47 h 59 min") << QString("2024-03-03T22:01:00Z") << "47 h ago";
        QTest::newRow("48 h") << QString("2024-03-03T22:00:00Z") << "2 days ago";
        QTest::newRow("71 h 59 min") << QString("2024-03-02T22:01:00Z") << "2 days ago";
        QTest::newRow("in the future") << QString("2024-03-06T09:00:00Z") << "just now";
        // The offset must be honoured: 23:50 at +02:00 is 21:50 UTC, ten minutes before now. Read
        // without it, the time would lie in the future and give "just now".
        QTest::newRow("another zone") << QString("2024-03-05T23:50:00+02:00") << "10 min ago";
        QTest::newRow("space and microseconds")
            << QString("2024-03-05 21:29:59.999999+00:00") << "30 min ago";
        QTest::newRow("not a time") << QString("yesterday") << "not yet";
        // QString("") is empty but not null, so this row reaches the function as a present, empty
        // text, unlike the absent row below.
        QTest::newRow("empty") << QString("") << "not yet";
        QTest::newRow("absent") << QString() << "not yet";
    }

    void lastSeenLabel() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(22, 0), Qt::UTC).toLocalTime();
        // A table column can't leave a value out, so a null string stands for absence and becomes
        // nullopt here.
        QCOMPARE(::lastSeenLabel(text.isNull() ? std::nullopt : std::optional(text), now),
                 expected);
    }

    void connectionWords() {
        QCOMPARE(waitingFor("Claude Code"), QString("Waiting for Claude Code to connect"));
        QCOMPARE(canChange(true), QString("Reads, and changes in Control Mode"));
        QCOMPARE(canChange(false), QString("Reads only"));
        QCOMPARE(showNeverUsedText(1), QString("Show 1 link that was never used"));
        QCOMPARE(showNeverUsedText(3), QString("Show 3 links that were never used"));
    }

    // Only the first step depends on the two flags; the later ones depend on the AI. Three AIs
    // times four flag combinations make twelve rows. Being signed in counts only when sign-in is
    // available, so both rows without it expect the same first step.
    void howtoSteps_data() {
        QTest::addColumn<QString>("ai");
        QTest::addColumn<bool>("signInAvailable");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("expected");

        const QString addAnAi = "Press Add an AI… above and copy the link it shows you.";
        const QString scan = "Scan the Add your AI code above with your phone and sign in (or use "
                             "this computer instead), then copy the link it shows you (it is "
                             "shown once).";
        const QString addMine =
            "Press Add my AI above and copy the link it shows you (it is shown once).";
        // The 15 min in these texts must agree with the 15 that howtoSteps() below passes in.
        // "other" has no further steps, so its whole list is the first step.
        const QMap<QString, QStringList> rest = {
            {"claude",
             {"In Claude (claude.ai or the Claude app): Settings → Connectors → Add custom "
              "connector.",
              "Paste the link and press Add. Leave the other fields empty — the link is all it "
              "needs.",
              "Ask Claude: \"What's on the board?\"",
              "Claude can look any time. To let it change things, switch to Control Mode here (it "
              "turns itself off after 15 min)."}},
            {"chatgpt",
             {"In ChatGPT: Settings → Connectors → turn on Developer mode → Create.",
              "Paste the link. For sign-in, choose No authentication — the link is all it needs.",
              "Ask ChatGPT: \"What's on the board?\"",
              "ChatGPT can look any time. To let it change things, switch to Control Mode here (it "
              "turns itself off after 15 min)."}},
            {"other", {}},
        };
        for (const QString& ai : rest.keys()) {
            // The AI's name goes into the row name to keep the names distinct across the loop.
            auto row = [&](const char* name, bool available, bool signedIn, const QString& first) {
                QTest::addRow("%s, %s", qPrintable(ai), name)
                    << ai << available << signedIn << QStringList{first} + rest.value(ai);
            };
            row("no sign-in", false, false, addAnAi);
            row("no sign-in, yet signed in", false, true, addAnAi);
            row("nobody signed in", true, false, scan);
            row("signed in", true, true, addMine);
        }
    }

    void howtoSteps() {
        QFETCH(QString, ai);
        QFETCH(bool, signInAvailable);
        QFETCH(bool, signedIn);
        // QTEST compares the result directly with the column named "expected", so no QFETCH is
        // needed for it.
        QTEST(::howtoSteps(ai, signInAvailable, 15, signedIn), "expected");
    }

    void howtoStepsTellTheControlModeMinutes_data() {
        QTest::addColumn<TessilStatus>("status");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("90 s") << status(R"({"config": {"apply_ttl_s": 90}})") << "2 min";
        QTest::newRow("none") << status("{}") << "15 min";
    }

    void howtoStepsTellTheControlModeMinutes() {
        QFETCH(TessilStatus, status);
        QFETCH(QString, minutes);
        // For chatgpt the list has five steps, the first one plus four of its own, and index 4 is
        // the last, which names the minutes. If the list were shorter, value(4) would return an
        // empty string and the check would fail instead of reading past the end.
        const QStringList steps = ::howtoSteps("chatgpt", true, status.applyTtlMinutes(), true);
        QVERIFY2(steps.value(4).endsWith("after " + minutes + ")."), qPrintable(steps.value(4)));
    }

    // An error's own message is shown for refusals, seat errors and plain codes such as 409 or
    // 429. A 503, or a message with "worker" as a whole word in either case, gives the general
    // text, and the original moves to the details with its HTTP code. Transport errors and
    // timeouts both read as lost contact.
    void humanizeError_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details"); // null: none

        const QString wrong = "Something went wrong. See details.";
        const QString lost = "Lost contact with Tessil — trying again…";
        // The auto parameter keeps each error's own type. Taking them all as a common base class
        // would slice them, and make_exception_ptr would then store the base.
        auto row = [](const char* name, auto error, const QString& text, const QString& details) {
            QTest::newRow(name) << std::make_exception_ptr(error) << text << details;
        };
        row("refused", TessilRefused("The console is in use"), "The console is in use", {});
        row("seat error", SeatError("That code has expired.", 400, "expired"),
            "That code has expired.", {});
        row("plain 409", TessilError("Control Mode is already on", 409),
            "Control Mode is already on", {});
        row("plain 503", TessilError("Control Mode is already on", 503), wrong,
            "Control Mode is already on (HTTP 503)");
        row("worker error", TessilError("worker error 500", 404), wrong,
            "worker error 500 (HTTP 404)");
        row("worker in capitals", TessilError("Worker sent an unreadable reply", 200), wrong,
            "Worker sent an unreadable reply (HTTP 200)");
        row("workers is another word", TessilError("Too many workers", 429), "Too many workers",
            {});
        // The code is appended even to an empty message, which is why the expected details begin
        // with a space.
        row("empty message", TessilError("", 400), wrong, " (HTTP 400)");
        row("transport", TransportError("Connection refused"), lost, "Connection refused");
        row("timeout", TimeoutError("Timed out after 45 s"), lost, "Timed out after 45 s");
        row("runtime error", std::runtime_error("boom"), wrong, "boom");
        // A thrown int carries no message at all, so the details fall back to a fixed text.
        row("not an exception", 42, wrong, "unknown error");
    }

    void humanizeError() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QFETCH(QString, details);
        const HumanMessage message = ::humanizeError(error);
        QCOMPARE(message.text, text);
        // Presence is compared on its own, because a null and an empty QString compare equal and
        // the next line alone would accept empty details where none are expected.
        QCOMPARE(message.details.has_value(), !details.isNull());
        QCOMPARE(message.details.value_or(QString()), details);
    }

    // An action that knows its own failure says it first; the error's own words follow.
    void humanizeErrorNamesTheAction_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details"); // null: none
        const QString failed = "Couldn't save the schedule.";
        // The general text adds nothing to the action's sentence, so it is dropped and only the
        // details remain. A refusal or lost contact does tell the user something, so that text
        // follows after a space.
        QTest::newRow("neutral") << std::make_exception_ptr(TessilError("worker error", 500))
                                 << failed << "worker error (HTTP 500)";
        QTest::newRow("refused") << std::make_exception_ptr(TessilRefused("Only the owner can"))
                                 << failed + " Only the owner can" << QString();
        QTest::newRow("lost contact")
            << std::make_exception_ptr(TransportError("Connection refused"))
            << failed + " Lost contact with Tessil — trying again…"
            << "Connection refused";
    }
    void humanizeErrorNamesTheAction() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QFETCH(QString, details);
        const HumanMessage message = ::humanizeError(error, "Couldn't save the schedule.");
        QCOMPARE(message.text, text);
        QCOMPARE(message.details.has_value(), !details.isNull());
        QCOMPARE(message.details.value_or(QString()), details);
    }
};

// Supplies main() with a core application only, so the tests need no display. The moc output is
// included after it because a Q_OBJECT class defined in a .cpp file needs its generated code in
// the same file.
QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
