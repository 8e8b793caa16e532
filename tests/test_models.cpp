/*
 * Checks how the worker's JSON documents are read into status, connection and connector records,
 * and what the screens derive from them. Two tables pair accessor names with a reader and a
 * default, so a test row can name a member as text and compare it as a QVariant. Qt Test calls a
 * slot ending in _data first and then runs the slot it belongs to once per row. The zone set
 * before the first test keeps the expected local times the same on different machines. A malformed
 * test document or an unknown member name stops the whole program.
 */
#include "wording/language.h"
#include "worker/models.h"
#include "worker/records.h"

#include <QJsonDocument>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Returns the top-level object of a test document. Valid JSON whose top level is an array is
// refused as well. A mistake in a test document ends the run through qFatal, because an empty
// object would let the default checks pass for the wrong reason.
QJsonObject parse(const char* json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad test document %s: %s", json, qPrintable(error.errorString()));
    return doc.object();
}

// Catches the types QVariant can hold directly. The plain overloads below win over this template
// for their own types. They have to stand before the optional overload, since the call inside that
// one finds names in this namespace only if they are already declared.
template <typename T> QVariant toVariant(const T& value) {
    return QVariant::fromValue(value);
}
QVariant toVariant(const Readiness& readiness) {
    return readiness.json();
}
QVariant toVariant(const RoomInfo& room) {
    return room.json();
}
// The text shows the conversion to local time and the milliseconds together.
QVariant toVariant(const QDateTime& time) {
    return time.toString(Qt::ISODateWithMs);
}
// An empty optional becomes an invalid QVariant, which is what the tables and rows write as
// QVariant(). A filled one goes through the overload for its content, so an optional time is
// compared as text.
template <typename T> QVariant toVariant(const std::optional<T>& value) {
    return value ? toVariant(*value) : QVariant();
}

// One accessor of a record in a form that rows can look up: its name, a function that calls it,
// and the value expected from a document that says nothing usable.
template <class Record> struct Member {
    QString name;
    std::function<QVariant(const Record&)> read;
    // A default written as a C string is held as a QString, so it compares equal to an accessor
    // that returns text.
    QVariant byDefault;
};

// Turns the accessor's identifier into the lookup name and into the call, so the two cannot drift
// apart. Renaming an accessor breaks the build here, but the names written as text in the rows
// must be changed by hand.
#define RECORD_MEMBER(Record, m, byDefault)                                                        \
    Member<Record> {                                                                               \
#m, [](const Record& r) { return toVariant(r.m()); }, byDefault                            \
    }
#define MEMBER(m, byDefault) RECORD_MEMBER(TessilStatus, m, byDefault)
#define CONNECTION_MEMBER(m, byDefault) RECORD_MEMBER(AiConnection, m, byDefault)

// Built on the first call and kept until the program ends, so the references handed out by
// memberNamed stay valid. An accessor missing from this table is not covered by the default checks
// and cannot be named in a row.
const std::vector<Member<TessilStatus>>& statusMembers() {
    static const std::vector<Member<TessilStatus>> all = {
        MEMBER(state, "unknown"),
        MEMBER(ready, false),
        MEMBER(needsSetup, false),
        MEMBER(version, ""),
        MEMBER(termsCurrent, true),
        MEMBER(terms, ""),
        MEMBER(termsVersion, 0),
        MEMBER(updateChannel, ""),
        MEMBER(config, QJsonObject()),
        MEMBER(console, QVariant()),
        MEMBER(arming, QVariant()),
        MEMBER(cloud, QVariant()),
        MEMBER(capture, QVariant()),
        MEMBER(ratingOffer, QVariant()),
        MEMBER(schedule, QJsonObject()),
        MEMBER(readiness, QVariant()),
        MEMBER(mode, "ADVISORY"),
        MEMBER(armed, false),
        MEMBER(canApply, false),
        MEMBER(applyRemainingS, 0.0),
        MEMBER(applyTtlMinutes, 15),
        MEMBER(cloudAlive, false),
        MEMBER(onlineSince, QVariant()),
        MEMBER(captureActive, false),
        MEMBER(cloudConfigured, false),
        MEMBER(alertEmail, ""),
        MEMBER(operatorName, ""),
        MEMBER(campusSlug, ""),
        MEMBER(campusIsProduction, false),
        MEMBER(termsUrl, ""),
        MEMBER(room, QJsonObject()),
        MEMBER(scheduleTz, ""),
        MEMBER(consoleFamily, ""),
        MEMBER(calvioBoard, true),
        MEMBER(consoleKind, ""),
        MEMBER(isDemoBoard, true),
        MEMBER(consoleLabel, "Demo board"),
    };
    return all;
}

// The same kind of table for AI connections. The defaults describe a connection about which
// nothing is known: named "AI", without permission to apply, not revoked and not used yet.
const std::vector<Member<AiConnection>>& connectionMembers() {
    static const std::vector<Member<AiConnection>> all = {
        CONNECTION_MEMBER(id, ""),
        CONNECTION_MEMBER(name, "AI"),
        CONNECTION_MEMBER(clientName, QVariant()),
        CONNECTION_MEMBER(displayName, "AI"),
        CONNECTION_MEMBER(apply, false),
        CONNECTION_MEMBER(revoked, false),
        CONNECTION_MEMBER(createdAt, QVariant()),
        CONNECTION_MEMBER(firstConnectedAt, QVariant()),
        CONNECTION_MEMBER(lastActiveAt, QVariant()),
        CONNECTION_MEMBER(neverUsed, true),
        CONNECTION_MEMBER(settingsUiUrl, ""),
    };
    return all;
}

// Searches in table order and returns a reference into the table, so the table must outlive the
// result. There is no return after the loop because qFatal ends the process.
template <class Record>
const Member<Record>& memberNamed(const std::vector<Member<Record>>& all, const QString& name) {
    for (const Member<Record>& m : all)
        if (m.name == name)
            return m;
    qFatal("no member %s", qPrintable(name));
}

// Every member not skipped reads as its default.
template <class Record>
void checkDefaults(const std::vector<Member<Record>>& all, const Record& record,
                   const QStringList& skipped = {}) {
    for (const Member<Record>& m : all) {
        if (skipped.contains(m.name))
            continue;
        const QVariant actual = m.read(record);
        QString shown;
        // The temporary QDebug writes into the string and is gone at the end of the statement, so
        // the text is complete before the next line uses it.
        QDebug(&shown) << m.name << actual;
        // On a mismatch this returns from the helper only. The first wrong member of the table is
        // reported, the ones after it are not looked at, and the calling test continues with its
        // next statement.
        QVERIFY2(actual == m.byDefault, qPrintable(shown));
    }
}

// Gives a tone the word used in the expected summary lines. A value outside the three cases gives
// an empty string, which then shows up as a mismatch in the comparison.
QString toneName(StatusTone tone) {
    switch (tone) {
    case StatusTone::good:
        return QStringLiteral("good");
    case StatusTone::warn:
        return QStringLiteral("warn");
    case StatusTone::bad:
        return QStringLiteral("bad");
    }
    return {};
}

} // namespace

// The private slots are the tests, run in the order they are declared, with initTestCase before
// them.
class TestModels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A fixed zone with clock changes, whatever the machine's own.
        qputenv("TZ", "America/New_York");
        // Makes the C library read the changed variable now. Without it, a zone that was read
        // earlier could stay in use and shift the expected local times.
        tzset();
    }

    void defaults_data() {
        QTest::addColumn<QJsonObject>("doc");
        // Members that are present objects and so differ from their defaults.
        QTest::addColumn<QStringList>("present");

        // With no members at all, nothing is skipped, so the complete table of defaults is
        // checked.
        QTest::newRow("empty") << QJsonObject() << QStringList();
        // A member of the wrong type has to count as absent instead of being converted. The text
        // "false" for terms_current, for example, must leave the default of true in place.
        QTest::newRow("wrong types") << parse(R"({
            "state": 5, "needs_setup": "true", "version": 2, "terms_current": "false",
            "terms": ["x"], "terms_version": "3", "update_channel": true, "config": [1],
            "console": "sim", "arming": "APPLY", "cloud": true, "capture": 1,
            "rating_offer": "yes", "schedule": null, "readiness": "ok"})")
                                     << QStringList();
        // Here the outer objects are present but their contents are unusable. The raw objects are
        // listed as present and skipped, while the values derived from them, such as mode, armed
        // or applyTtlMinutes, still have to read as defaults.
        QTest::newRow("wrong member types") << parse(R"({
            "config": {"apply_ttl_s": "600", "cloud": "true", "console": ["ql"],
                       "alert_email": null, "operator": {"name": "x"}, "campus_slug": [],
                       "campus_is_production": 1, "terms_url": null, "room": [1]},
            "console": {"console": null, "family": null, "model": 5},
            "arming": {"mode": 7, "can_apply": "true", "apply_remaining_s": "7"},
            "cloud": {"alive": 1, "online_since": "1700000000"},
            "capture": {"active": "yes"},
            "schedule": {"tz": null}})") << QStringList{"config", "console", "arming",
                                                        "cloud",  "capture", "schedule"};
    }

    void defaults() {
        QFETCH(QJsonObject, doc);
        QFETCH(QStringList, present);
        checkDefaults(statusMembers(), TessilStatus(doc), present);
    }

    void members_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("expected");

        // Takes the expected value as a QVariant, so that rows with texts, numbers, flags and
        // objects fit one column. The document is parsed while the rows are being built, so a
        // broken one stops the run before any row is tested.
        auto row = [](const char* name, const char* json, const char* member, QVariant expected) {
            QTest::newRow(name) << parse(json) << QString::fromLatin1(member) << expected;
        };
        row("ready", R"({"state": "ready"})", "ready", true);
        row("needs setup", R"({"needs_setup": true})", "needsSetup", true);
        // Null counts as not said and keeps the default of true. The next row shows that a real
        // false is needed to change it.
        row("terms current null", R"({"terms_current": null})", "termsCurrent", true);
        row("terms not current", R"({"terms_current": false})", "termsCurrent", false);
        // The fraction is cut off, not rounded: 3.9 gives 3. The row after it holds 1e12, far
        // above the largest 32-bit int of 2147483647, and gives the default 0 instead of a wrapped
        // number.
        row("terms version drops fraction", R"({"terms_version": 3.9})", "termsVersion", 3);
        row("terms version beyond int", R"({"terms_version": 1e12})", "termsVersion", 0);
        row("text member", R"({"update_channel": "test"})", "updateChannel", "test");

        // Members read as text also accept numbers and flags. A whole number must come out without
        // a decimal point, so 5 gives "5" and not "5.0".
        row("whole number as text", R"({"config": {"alert_email": 5}})", "alertEmail", "5");
        row("fraction as text", R"({"config": {"operator": 2.5}})", "operatorName", "2.5");
        // This number lies above 2^53 and is odd, so a double cannot hold it exactly. The row
        // passes only if the digits survive without a detour through a double.
        row("large whole number as text", R"({"config": {"campus_slug": 12345678901234567}})",
            "campusSlug", "12345678901234567");
        row("bool as text", R"({"config": {"terms_url": true}})", "termsUrl", "true");
        row("schedule tz", R"({"schedule": {"tz": "America/Chicago"}})", "scheduleTz",
            "America/Chicago");
        row("room", R"({"config": {"room": {"covered": 2}}})", "room", QJsonObject{{"covered", 2}});
        row("readiness", R"({"readiness": {"ok": true}})", "readiness", QJsonObject{{"ok", true}});

        // The mode is compared with its case: "APPLY" arms, while "apply" in the row further down
        // does not.
        row("arming APPLY", R"({"arming": {"mode": "APPLY", "apply_remaining_s": 125}})", "armed",
            true);
        row("arming remaining", R"({"arming": {"mode": "APPLY", "apply_remaining_s": 125}})",
            "applyRemainingS", 125.0);
        row("arming other mode", R"({"arming": {"mode": "apply"}})", "armed", false);
        row("can apply", R"({"arming": {"can_apply": true}})", "canApply", true);

        // Halves round up: 870 / 60 is 14.5 and gives 15, and 930 / 60 is 15.5 and gives 16.
        // Cutting off would give 14 and 15, and rounding halves to even would give 14 and 16, so
        // the two rows together tell the methods apart.
        row("minutes 870 s", R"({"config": {"apply_ttl_s": 870}})", "applyTtlMinutes", 15);
        row("minutes 930 s", R"({"config": {"apply_ttl_s": 930}})", "applyTtlMinutes", 16);
        row("minutes 1200 s", R"({"config": {"apply_ttl_s": 1200}})", "applyTtlMinutes", 20);
        // Extreme values end at a limit instead of overflowing: 1440 minutes, which is 24 hours,
        // at the top and 0 at the bottom.
        row("minutes huge", R"({"config": {"apply_ttl_s": 1e300}})", "applyTtlMinutes", 1440);
        row("minutes negative", R"({"config": {"apply_ttl_s": -1e300}})", "applyTtlMinutes", 0);

        // 1700000000 s is 22:13:20 UTC on 14 November 2023. New York is five hours behind at that
        // date, hence 17:13:20, and the quarter second stays as 250 ms.
        row("online since quarter second", R"({"cloud": {"online_since": 1700000000.25}})",
            "onlineSince", "2023-11-14T17:13:20.250");
        // 0.9996 s is 999.6 ms, which rounds to 1000 ms and has to carry into the next second.
        // Cutting off would leave 20.999.
        row("online since rounds", R"({"cloud": {"online_since": 1700000000.9996}})", "onlineSince",
            "2023-11-14T17:13:21.000");
        // A time too large or too small to be represented gives no time at all, as if the member
        // were absent.
        row("online since huge", R"({"cloud": {"online_since": 1e300}})", "onlineSince",
            QVariant());
        row("online since before 1970", R"({"cloud": {"online_since": -1e300}})", "onlineSince",
            QVariant());

        // With no family given the default is true as well, so it takes a different family, as in
        // the next row, to turn this off.
        row("family x32", R"({"console": {"family": "x32"}})", "calvioBoard", true);
        row("family other", R"({"console": {"family": "yamaha"}})", "calvioBoard", false);

        // What the console object reports goes before the configured kind. The next row has a
        // console object without a kind of its own, and there the configured one is used.
        row("kind from console",
            R"({"console": {"console": "ip:10.0.0.5"}, "config": {"console": "sim"}})",
            "consoleKind", "ip:10.0.0.5");
        row("kind from config", R"({"console": {"model": "QL5"}, "config": {"console": "sim"}})",
            "consoleKind", "sim");
        row("address is no demo", R"({"config": {"console": "ip:10.0.0.5"}})", "isDemoBoard",
            false);
        row("sim-yamaha is a demo", R"({"config": {"console": "sim-yamaha"}})", "isDemoBoard",
            true);

        // A plain "sim" is labelled as the demo board even though a model is given. Compare the
        // later sim-yamaha row, which counts as a demo board too but shows its model.
        row("label sim console", R"({"console": {"console": "sim", "model": "QL5"}})",
            "consoleLabel", "Demo board");
        row("label address, no model or ip", R"({"console": {"console": "ip:10.0.0.5"}})",
            "consoleLabel", "Board connected");
        row("label model and ip",
            R"({"console": {"console": "ip:10.0.0.5", "model": "QL5", "ip": "10.0.0.5"}})",
            "consoleLabel", "QL5 · 10.0.0.5");
        // An address on this computer tells the user nothing, so it is left out of the label,
        // whether written as a number or, in the next row, as localhost.
        row("label loopback ip",
            R"({"console": {"console": "ip:127.0.0.1", "model": "QL5", "ip": "127.0.0.1"}})",
            "consoleLabel", "QL5");
        row("label localhost", R"({"console": {"console": "ql", "ip": "localhost"}})",
            "consoleLabel", "Board connected");
        row("label ip without model", R"({"console": {"console": "ql", "ip": "10.0.0.9"}})",
            "consoleLabel", "Board connected · 10.0.0.9");
        row("label sim-yamaha", R"({"console": {"console": "sim-yamaha", "model": "TF1"}})",
            "consoleLabel", "TF1");
        // With the configuration alone, an address is not shown and the general wording is used. A
        // configured kind that is neither an address nor a simulator appears as it is written, as
        // in the next row.
        row("label config address", R"({"config": {"console": "ip:10.0.0.5"}})", "consoleLabel",
            "Board connected");
        row("label config kind", R"({"config": {"console": "ql-main"}})", "consoleLabel",
            "ql-main");
    }

    void members() {
        QFETCH(QJsonObject, doc);
        QFETCH(QString, member);
        QFETCH(QVariant, expected);
        QCOMPARE(memberNamed(statusMembers(), member).read(TessilStatus(doc)), expected);
    }

    // Looks at the time itself and not at its text: it must be marked as local time and still be
    // the same instant, 1700000000.25 s times 1000, or 1700000000250 ms.
    void onlineSinceIsLocal() {
        const auto since =
            TessilStatus(parse(R"({"cloud": {"online_since": 1700000000.25}})")).onlineSince();
        // Leaves the test when there is no time, since the lines below read through the optional.
        QVERIFY(since);
        QCOMPARE(since->timeSpec(), Qt::LocalTime);
        QCOMPARE(since->toMSecsSinceEpoch(), 1700000000250);
    }

    void friendlyAiName_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("expected");
        // The client text doubles as the row's name. Several rows fix which match goes first:
        // "Claude Code" before "Claude", "Claude" before "Cursor", and "Copilot" before "VS Code".
        // Upper and lower case do not matter, and a name that matches nothing is only trimmed.
        const QList<std::pair<const char*, const char*>> rows = {
            {"Claude Code (CLI)", "Claude Code"},
            {"claude-code/1.0", "Claude Code"},
            {"  Claude Desktop ", "Claude"},
            {"anthropic-sdk", "Claude"},
            {"ChatGPT", "ChatGPT"},
            {"my-openai-tool", "ChatGPT"},
            {"Grok", "Grok"},
            {"xai-mcp", "Grok"},
            {"Cursor", "Cursor"},
            {"GitHub Copilot in VSCode", "Copilot"},
            {"vscode", "VS Code"},
            {"Visual Studio Code", "VS Code"},
            {"Gemini CLI", "Gemini"},
            {"Perplexity", "Perplexity"},
            {"Windsurf", "Windsurf"},
            {"MISTRAL chat", "Le Chat"},
            {"cursor via claude", "Claude"},
            {"  My Own Tool  ", "My Own Tool"},
        };
        for (const auto& [client, expected] : rows)
            QTest::newRow(client) << QString(client) << QString(expected);
    }

    void friendlyAiName() {
        QFETCH(QString, client);
        QFETCH(QString, expected);
        // The leading :: is needed because inside the class the plain name means this test slot,
        // which hides the function under test.
        QCOMPARE(::friendlyAiName(client), expected);
    }

    void connectionDefaults_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::newRow("empty") << QJsonObject();
        // A null revoked_at means not revoked. A number for created_at is no date here, unlike
        // online_since in the status, and a text with month 13 is refused too.
        QTest::newRow("unusable members") << parse(R"({
            "id": {"x": 1}, "name": 5, "client_name": 7, "scopes": true, "revoked_at": null,
            "created_at": 1709650000, "first_connected_at": "yesterday", "last_used_at": null,
            "last_initialize_at": "2024-13-45T10:00:00Z", "settings_ui_url": ["x"]})");
    }

    // A record with nothing usable still draws: as "AI", never used, reads only.
    void connectionDefaults() {
        QFETCH(QJsonObject, doc);
        const AiConnection connection(doc);
        checkDefaults(connectionMembers(), connection);
        // Without a creation time there is no age to measure, so even a date in 2100 does not make
        // the connection stale.
        QVERIFY(!connection.stale(QDateTime(QDate(2100, 1, 1), QTime(0, 0))));
    }

    void connectionMember_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("expected");
        auto row = [](const char* name, const char* json, const char* member, QVariant expected) {
            QTest::newRow(name) << parse(json) << QString::fromLatin1(member) << expected;
        };
        row("numeric id", R"({"id": 42})", "id", "42");
        // The client's own name goes before the given name, after trimming and the translation
        // into a friendly name. The two rows below show that a blank client name counts as none
        // and lets the given name through.
        row("client name", R"({"client_name": " Claude Code (CLI) ", "name": "Mine"})",
            "displayName", "Claude Code");
        row("blank client name", R"({"client_name": "  ", "name": "Team AI"})", "clientName",
            QVariant());
        row("blank client name gives the name", R"({"client_name": "  ", "name": "Team AI"})",
            "displayName", "Team AI");
        row("apply", R"({"scopes": {"apply": true}})", "apply", true);
        // Permission needs a real true inside scopes. Neither the text "true" nor a flag at the
        // top level of the document, as in the next row, grants it.
        row("apply as text", R"({"scopes": {"apply": "true"}})", "apply", false);
        row("apply outside scopes", R"({"apply": true})", "apply", false);
        row("revoked", R"({"revoked_at": "2024-03-05T10:00:00Z"})", "revoked", true);
        // Any value other than null marks the connection as revoked, even a 0 that is no time at
        // all.
        row("revoked at any value", R"({"revoked_at": 0})", "revoked", true);
        row("created, in local time", R"({"created_at": "2024-03-05T21:54:30.5Z"})", "createdAt",
            "2024-03-05T16:54:30.500");
        // The later of the two times wins: 11:00 UTC is 06:00 in New York in early March. In the
        // next row one of the two cannot be read, and the other is used alone.
        row("last used before initialised",
            R"({"last_used_at": "2024-03-05T10:00:00Z", "last_initialize_at": "2024-03-05T11:00:00Z"})",
            "lastActiveAt", "2024-03-05T06:00:00.000");
        row("only initialised parses",
            R"({"last_used_at": "soon", "last_initialize_at": "2024-03-05T11:00:00Z"})",
            "lastActiveAt", "2024-03-05T06:00:00.000");
        // A first connection is enough to count as used, even when no later use is recorded.
        row("only first connected", R"({"first_connected_at": "2024-03-05T10:00:00Z"})",
            "neverUsed", false);
        row("link", R"({"settings_ui_url": "https://mcp.example/c/1"})", "settingsUiUrl",
            "https://mcp.example/c/1");
    }

    void connectionMember() {
        QFETCH(QJsonObject, doc);
        QFETCH(QString, member);
        QFETCH(QVariant, expected);
        QCOMPARE(memberNamed(connectionMembers(), member).read(AiConnection(doc)), expected);
    }

    void neverUsedLinkIsStaleAfterFourteenDays_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<qint64>("ageS");
        QTest::addColumn<bool>("stale");
        const QJsonObject made{{"created_at", "2024-03-01T10:00:00Z"}};
        // The limit is 1209600 seconds and is itself still allowed: exactly that age is not stale,
        // one second more is.
        const qint64 fourteenDays = 14 * 24 * 3600;
        QTest::newRow("exactly 14 days") << made << fourteenDays << false;
        QTest::newRow("14 days and 1 s") << made << fourteenDays + 1 << true;
        QTest::newRow("no creation time") << QJsonObject() << fourteenDays * 10 << false;
        // Starts from the same creation time and adds one use. Once used, a link does not go stale
        // this way, even at 140 days.
        QJsonObject used = made;
        used["last_used_at"] = "2024-03-01T11:00:00Z";
        QTest::newRow("used once") << used << fourteenDays * 10 << false;
    }

    void neverUsedLinkIsStaleAfterFourteenDays() {
        QFETCH(QJsonObject, doc);
        QFETCH(qint64, ageS);
        const QDateTime made = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
        // The current time is passed as local time on purpose. New York's clocks change on 10
        // March 2024, between creation and the limit, so an age taken from the clock faces instead
        // of the instants would be an hour off and fail the edge rows.
        QTEST(ConnectionIdentity(doc).stale(made.addSecs(ageS).toLocalTime()), "stale");
    }

    void connectorAlive_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QVariant>("alive");
        QTest::newRow("true") << QJsonObject{{"connector_alive", true}} << QVariant(true);
        QTest::newRow("false") << QJsonObject{{"connector_alive", false}} << QVariant(false);
        QTest::newRow("absent") << QJsonObject() << QVariant();
        // Three answers are possible: yes, no and unknown. The text "false" must give unknown, not
        // no.
        QTest::newRow("as text") << QJsonObject{{"connector_alive", "false"}} << QVariant();
    }

    void connectorAlive() {
        QFETCH(QJsonObject, doc);
        QTEST(toVariant(ConnectorInfo(doc).connectorAlive()), "alive");
    }

    // An address of the wrong type reads as empty, and so does one from a record made without a
    // document.
    void connectorAddresses() {
        const ConnectorInfo info(QJsonObject{{"connector_url", "https://mcp.example/c/1"},
                                             {"cloud_mcp_url", "https://mcp.example/mcp"},
                                             {"local_mcp_url", 5}});
        QCOMPARE(info.connectorUrl(), QString("https://mcp.example/c/1"));
        QCOMPARE(info.cloudMcpUrl(), QString("https://mcp.example/mcp"));
        QCOMPARE(info.localMcpUrl(), QString());
        QCOMPARE(ConnectorInfo().connectorUrl(), QString());
    }

    void summary_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<bool>("allGood");
        QTest::addColumn<QStringList>("lines");

        // Expected lines are written as id, tone and text joined by "|", the form the test below
        // builds from the real summary.
        const QString notSignedIn = "cloud-line|bad|Tessil isn't signed in to the cloud yet";
        QTest::newRow("empty") << QJsonObject() << false
                               << QStringList{"console-line|bad|Can't reach the board (Demo board)",
                                              notSignedIn};
        // When the board is ready, a missing cloud sign-in is not reported and all is good. While
        // the board is not ready, as in the empty row, the same missing sign-in gets its own line.
        QTest::newRow("ready, no cloud") << parse(R"({"state": "ready"})") << true << QStringList();
        QTest::newRow("ready, cloud alive")
            << parse(R"({"state": "ready", "config": {"cloud": true}, "cloud": {"alive": true}})")
            << true << QStringList();
        QTest::newRow("ready, cloud down")
            << parse(R"({"state": "ready", "config": {"cloud": true}, "cloud": {"alive": false}})")
            << false << QStringList{"cloud-line|bad|No internet connection"};
        QTest::newRow("connecting, cloud alive")
            << parse(
                   R"({"state": "connecting", "config": {"cloud": true}, "cloud": {"alive": true}})")
            << false << QStringList{"console-line|warn|Still connecting…"};
        QTest::newRow("reconnecting, no cloud")
            << parse(R"({"state": "reconnecting"})") << false
            << QStringList{"console-line|warn|Reconnecting to the console…", notSignedIn};
        // The console's own name replaces the label in the message. There is no cloud object here,
        // and with the cloud configured that counts as no connection.
        QTest::newRow("offline, cloud down")
            << parse(R"({"state": "offline", "console": {"name": "Main QL5"},
                         "config": {"cloud": true}})")
            << false
            << QStringList{"console-line|bad|Can't reach the board (Main QL5)",
                           "cloud-line|bad|No internet connection"};
    }

    void summary() {
        QFETCH(QJsonObject, doc);
        QFETCH(bool, allGood);
        QFETCH(QStringList, lines);
        const StatusSummary summary = StatusSummary::of(TessilStatus(doc));
        QStringList shown;
        for (const StatusLine& line : summary.lines)
            shown << QStringList{line.id, toneName(line.tone), line.text}.join('|');
        // The order of the lines matters as well as their content. They are compared before the
        // flag because a difference in the lines says more about what went wrong.
        QCOMPARE(shown, lines);
        QCOMPARE(summary.allGood, allGood);
    }
};

// Runs without a GUI application, as nothing here needs a display. The generated file is included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
