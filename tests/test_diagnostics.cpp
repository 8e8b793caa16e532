/*
 * Checks the plain-text diagnostics report, from its wording to how its facts are fetched. Most
 * tests fill a DiagnosticsInputs by hand and compare what buildDiagnostics makes of it, which
 * needs no service. The collect tests go through AppState and a scripted service, and the last two
 * use a real HTTP client against a stub. Throughout, the service's own document comes first, then
 * the last known status or what the app knows, then a word such as "unknown". An absent document
 * means that the service did not answer, which is not the same as an empty one.
 */
#include "app_state/diagnostics.h"
#include "command_line.h"
#include "platform/app_log.h"
#include "platform/bundle_version.h"
#include "platform/diagnostics.h"
#include "support/app_rig.h"
#include "support/http_stub.h"
#include "support/wait.h"
#include "wording/language.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QTest>
#include <QTimeZone>
#include <algorithm>

using namespace Qt::StringLiterals;

// Lets the labels be a column of test data; needed at global scope and before the first addColumn
// that uses the type.
Q_DECLARE_METATYPE(DiagnosticsLabels)

namespace {
// A fixed time in UTC, so the Time line is the same on any computer.
const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());

// The last member decides whether the report has a Local Network line at all.
const DiagnosticsLabels macLabels{u"macOS"_s, u"Chip"_s, true};

// The common starting point, to which each test adds what it is about. Called with nothing it
// describes a service that did not answer; an empty object describes one that answered without
// saying anything.
DiagnosticsInputs inputs(std::optional<QJsonObject> document = std::nullopt) {
    DiagnosticsInputs in;
    in.now = kNow;
    in.labels = macLabels;
    in.appVersion = u"0.1.0"_s;
    in.osVersion = u"macOS 14.4"_s;
    in.document = std::move(document);
    return in;
}

QJsonObject json(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (!document.isObject()) // a slip in a test's own JSON must not pass as an empty document
        qFatal("not a JSON object (%s): %s", qPrintable(error.errorString()), text.constData());
    return document.object();
}

// The lines from the first that begins with `from` up to the next empty one.
QStringList block(const QString& report, const QString& from) {
    // If no line begins with the text, the search for the end starts at the end too, and the
    // result is an empty list. The null QString used as the end mark equals an empty line.
    const QStringList lines = report.split(u'\n');
    const auto start = std::find_if(lines.begin(), lines.end(),
                                    [&from](const QString& line) { return line.startsWith(from); });
    return QStringList(start, std::find(start, lines.end(), QString()));
}

// Gives "app 1", "app 2" and so on, counted from 1, and an empty list for a count of 0.
QStringList numbered(const QString& what, int count) {
    QStringList lines;
    for (int n = 1; n <= count; ++n)
        lines << u"%1 %2"_s.arg(what).arg(n);
    return lines;
}

} // namespace

// A slot whose name ends in _data supplies the rows for the slot of the same name without it.
class TestDiagnostics : public QObject {
    Q_OBJECT
private slots:
    void reportWithoutAConnection();
    void reportOfAFullDocument();
    void statusFillsInWhatTheDocumentLacks_data();
    void statusFillsInWhatTheDocumentLacks();
    void documentMemberLines_data();
    void documentMemberLines();
    void wrongKindOfMemberIsNamedAndLeftOut_data();
    void wrongKindOfMemberIsNamedAndLeftOut();
    void platformLabels_data();
    void platformLabels();
    void logSectionsKeepTheLast200Lines_data();
    void logSectionsKeepTheLast200Lines();
    void controlsFromOutsideAreEscaped();
    void collectAsksTheConnectedService();
    void collectWhenTheServiceStopsAnswering();
    void collectWithoutAConnection();
    void collectNamesWhatItCouldNotRead();
    void slowServiceIsGivenTenSeconds();
    void controlTokenNeverAppears();
};

// The whole text is compared, so this also fixes the order of the lines, the empty lines between
// sections and the lack of a line break at the end.
void TestDiagnostics::reportWithoutAConnection() {
    DiagnosticsInputs in = inputs();
    in.error = u"not connected"_s;
    in.appLog = QStringList{u"attached to running worker"_s};
    in.micStatus = u"granted"_s;
    in.workerRestarts = 2;
    // The error output is shown because the service gave no document; with one it is left out, as
    // the next test shows.
    in.serviceErrorTail = QStringList{u"Traceback"_s, u"boom"_s};
    QCOMPARE(buildDiagnostics(in),
             u"Tessil diagnostics\n"
             "Time: 2026-03-01T10:00:00.000Z\n"
             "The Tessil service did not answer for diagnostics (not connected). Below is what "
             "the app itself knows.\n"
             "App version: 0.1.0\n"
             "Service version: unknown\n"
             "macOS: macOS 14.4\n"
             "Chip: unknown\n"
             "Readiness: unknown\n"
             "Reasons: none\n"
             "Microphone: granted\n"
             "Local Network: unknown\n"
             "Audio inputs seen: unknown\n"
             "Tessil service restarts: 2\n"
             "\n"
             "--- App log (last 1 lines) ---\n"
             "attached to running worker\n"
             "\n"
             "--- Tessil service log (last 0 lines) ---\n"
             "\n"
             "--- Tessil service error output (last 2 lines) ---\n"
             "Traceback\n"
             "boom"_s);

    // With neither a document nor a reason the report says "no answer" in the brackets.
    in.error.reset(); // a failure without words
    QCOMPARE(block(buildDiagnostics(in), u"The Tessil"_s).first(),
             u"The Tessil service did not answer for diagnostics (no answer). Below is what the "
             "app itself knows."_s);
}

// Gives each fact from two or three sources with different values, so each line of the result
// shows which source won.
void TestDiagnostics::reportOfAFullDocument() {
    DiagnosticsInputs in = inputs(json(R"({
        "version": "0.9.0", "macos": "14.4.1", "chip": "Apple M2",
        "readiness": {"state": "not_armed", "headline": "Not armed for Sunday 9:00",
                      "reasons": [{"code": "mic_denied"}, {"code": "console_offline"}]},
        "permissions": {"microphone": "denied", "local_network": "granted"},
        "audio_devices": [{"name": "USB Audio CODEC", "channels": 2}],
        "worker_restarts": 4, "last_worker_error": "exited with 1",
        "log_tail": ["console chosen: sim", 7]})"));
    // What the document says wins over what the app knows; the error output is left out.
    in.status = DiagnosticsStatus{u"0.8.0"_s,
                                  DiagnosticsStatus::Verdict{u"armed"_s, u"Ready"_s, {u"other"_s}}};
    // Loses to the document's "denied".
    in.micStatus = u"granted"_s;
    // The app counted 1 and the service 4. Neither replaces the other: both are printed, with the
    // service's in brackets.
    in.workerRestarts = 1;
    in.serviceErrorTail = QStringList{u"an old error"_s};
    in.appLog = QStringList{u"first"_s, u"second"_s};
    // The log's last entry is the number 7, which is written as text and counted as a line.
    QCOMPARE(buildDiagnostics(in), u"Tessil diagnostics\n"
                                   "Time: 2026-03-01T10:00:00.000Z\n"
                                   "App version: 0.1.0\n"
                                   "Service version: 0.9.0\n"
                                   "macOS: macOS 14.4 (service reports 14.4.1)\n"
                                   "Chip: Apple M2\n"
                                   "Readiness: not_armed \u2014 Not armed for Sunday 9:00\n"
                                   "Reasons: mic_denied, console_offline\n"
                                   "Microphone: denied\n"
                                   "Local Network: granted\n"
                                   "Audio inputs seen:\n"
                                   "  - USB Audio CODEC (2 channels)\n"
                                   "Tessil service restarts: 1 (service count: 4)\n"
                                   "Last service error: exited with 1\n"
                                   "\n"
                                   "--- App log (last 2 lines) ---\n"
                                   "first\n"
                                   "second\n"
                                   "\n"
                                   "--- Tessil service log (last 2 lines) ---\n"
                                   "console chosen: sim\n"
                                   "7"_s);
}

// Which source wins is settled field by field and not for the document as a whole, so one line can
// take its state from the document and its headline from the status.
void TestDiagnostics::statusFillsInWhatTheDocumentLacks_data() {
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QJsonObject>("document");
    QTest::addColumn<bool>("verdict");         // the status carries a readiness verdict
    QTest::addColumn<QStringList>("expected"); // the lines from "Service version" to "Reasons"
    // The system and chip lines are the same in nearly all rows, so they are filled in here.
    const auto lines = [](const QString& version, const QString& readiness,
                          const QString& reasons) {
        return QStringList{u"Service version: "_s + version, u"macOS: macOS 14.4"_s,
                           u"Chip: unknown"_s, u"Readiness: "_s + readiness,
                           u"Reasons: "_s + reasons};
    };
    const QString statusVerdict = u"not_armed \u2014 Not armed for Sunday"_s;
    // The second reason in the status has an empty code, which is shown as "unknown" and not
    // skipped.
    const QString statusReasons = u"console_offline, unknown"_s;
    QTest::newRow("no document") << false << QJsonObject() << true
                                 << lines(u"1.4.0"_s, statusVerdict, statusReasons);
    // The version still comes from the status; without a verdict there is no state to show and no
    // reason to list.
    QTest::newRow("no document, no verdict")
        << false << QJsonObject() << false << lines(u"1.4.0"_s, u"unknown"_s, u"none"_s);
    QTest::newRow("empty document")
        << true << QJsonObject() << true << lines(u"1.4.0"_s, statusVerdict, statusReasons);
    // An empty state and a null headline fall back to the status, but the reasons do not: once the
    // document has a readiness object, its lack of reasons means "none". In the row before there
    // was no such object, so the status's reasons were used.
    QTest::newRow("empty texts count as missing")
        << true << json(R"({"version": "", "readiness": {"state": "", "headline": null}})") << true
        << lines(u"1.4.0"_s, statusVerdict, u"none"_s);
    QTest::newRow("document's state, status's headline, no reasons")
        << true << json(R"({"readiness": {"state": "checking"}})") << true
        << lines(u"1.4.0"_s, u"checking \u2014 Not armed for Sunday"_s, u"none"_s);
    // Without a headline the state stands alone, with no dash after it.
    QTest::newRow("document's verdict without a status verdict")
        << true << json(R"({"readiness": {"state": "armed", "reasons": [{"code": "late"}]}})")
        << false << lines(u"1.4.0"_s, u"armed"_s, u"late"_s);
    // Objects give their code and plain values their text. An empty code, a missing one and a null
    // become "unknown", and a nested list is written as JSON, so seven entries give seven reasons.
    QTest::newRow("reasons of every kind")
        << true << json(R"({"readiness": {"reasons": [{"code": "a"}, {"code": ""}, {}, "plain", 3,
                                              null, [1]]}})")
        << true
        << lines(u"1.4.0"_s, statusVerdict, u"a, unknown, unknown, plain, 3, unknown, [1]"_s);
    // A value of an unexpected kind is still shown: the number as "2" and the object as compact
    // JSON.
    QTest::newRow("any value taken as text")
        << true << json(R"({"version": 2, "chip": {"arch": "arm64"}})") << true
        << QStringList{u"Service version: 2"_s, u"macOS: macOS 14.4"_s,
                       u"Chip: {\"arch\":\"arm64\"}"_s, u"Readiness: "_s + statusVerdict,
                       u"Reasons: "_s + statusReasons};
}

void TestDiagnostics::statusFillsInWhatTheDocumentLacks() {
    QFETCH(bool, answered);
    QFETCH(QJsonObject, document);
    QFETCH(bool, verdict);
    QFETCH(QStringList, expected);
    // The flag is needed because a column can't hold a missing document; an empty object in it
    // would look like an answer.
    DiagnosticsInputs in = inputs(answered ? std::optional(document) : std::nullopt);
    in.status = DiagnosticsStatus{u"1.4.0"_s, std::nullopt};
    if (verdict)
        in.status->readiness = DiagnosticsStatus::Verdict{
            u"not_armed"_s, u"Not armed for Sunday"_s, {u"console_offline"_s, QString()}};
    // Five lines: service version, system, chip, readiness and reasons.
    QCOMPARE(block(buildDiagnostics(in), u"Service version"_s).mid(0, 5), expected);
}

// Covers the lower half of the header, where the app has its own microphone state and restart
// count but knows nothing of the audio inputs.
void TestDiagnostics::documentMemberLines_data() {
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QJsonObject>("document");
    QTest::addColumn<QStringList>("expected"); // the lines from "Microphone" on
    const QString appMic = u"Microphone: not_determined"_s;
    const QString localNetworkUnknown = u"Local Network: unknown"_s;
    const QString sameRestarts = u"Tessil service restarts: 3"_s;
    // "unknown" for the audio inputs, since nobody could be asked. The next row, with an answer
    // that names none, says "none".
    QTest::newRow("no document") << false << QJsonObject()
                                 << QStringList{appMic, localNetworkUnknown,
                                                u"Audio inputs seen: unknown"_s, sameRestarts};
    QTest::newRow("empty document")
        << true << QJsonObject()
        << QStringList{appMic, localNetworkUnknown, u"Audio inputs seen: none"_s, sameRestarts};
    QTest::newRow("empty audio_devices")
        << true << json(R"({"audio_devices": []})")
        << QStringList{appMic, localNetworkUnknown, u"Audio inputs seen: none"_s, sameRestarts};
    // Four entries give three lines: the plain string is dropped, the object without a name is
    // called "unknown", and its empty channel count becomes a question mark. A count of 16.5 is
    // printed as it came.
    QTest::newRow("audio inputs, the odd ones too")
        << true << json(R"({"audio_devices": [{"name": "Mic", "channels": 1}, "not an input",
                                      {"channels": ""}, {"name": "Board", "channels": 16.5}]})")
        << QStringList{appMic,
                       localNetworkUnknown,
                       u"Audio inputs seen:"_s,
                       u"  - Mic (1 channels)"_s,
                       u"  - unknown (? channels)"_s,
                       u"  - Board (16.5 channels)"_s,
                       sameRestarts};
    QTest::newRow("same restart count")
        << true << json(R"({"worker_restarts": 3})")
        << QStringList{appMic, localNetworkUnknown, u"Audio inputs seen: none"_s, sameRestarts};
    // The count is cut to its whole part and not rounded, so 3.9 is 3. That equals the app's own
    // count, and the brackets are left off.
    QTest::newRow("same whole part")
        << true << json(R"({"worker_restarts": 3.9})")
        << QStringList{appMic, localNetworkUnknown, u"Audio inputs seen: none"_s, sameRestarts};
    QTest::newRow("different restart count")
        << true << json(R"({"worker_restarts": 5})")
        << QStringList{appMic, localNetworkUnknown, u"Audio inputs seen: none"_s,
                       u"Tessil service restarts: 3 (service count: 5)"_s};
    // Here 2.5 becomes 2, which differs from the app's 3 and is therefore shown.
    QTest::newRow("different whole part")
        << true << json(R"({"worker_restarts": 2.5})")
        << QStringList{appMic, localNetworkUnknown, u"Audio inputs seen: none"_s,
                       u"Tessil service restarts: 3 (service count: 2)"_s};
    // False is a value, so it is printed and not treated as missing.
    QTest::newRow("permissions and last error")
        << true << json(R"({"permissions": {"microphone": "granted", "local_network": false},
                    "last_worker_error": "exited with 2"})")
        << QStringList{u"Microphone: granted"_s, u"Local Network: false"_s,
                       u"Audio inputs seen: none"_s, sameRestarts,
                       u"Last service error: exited with 2"_s};
    // Empty texts fall back like missing ones, and an empty last error leaves out its whole line.
    QTest::newRow("empty permissions and last error")
        << true << json(R"({"permissions": {"microphone": ""}, "last_worker_error": ""})")
        << QStringList{appMic, localNetworkUnknown, u"Audio inputs seen: none"_s, sameRestarts};
    QTest::newRow("null members count as missing")
        << true << json(R"({"readiness": null, "permissions": null, "audio_devices": null,
                    "worker_restarts": null, "log_tail": null, "last_worker_error": null})")
        << QStringList{appMic, localNetworkUnknown, u"Audio inputs seen: none"_s, sameRestarts};
}

void TestDiagnostics::documentMemberLines() {
    QFETCH(bool, answered);
    QFETCH(QJsonObject, document);
    QFETCH(QStringList, expected);
    DiagnosticsInputs in = inputs(answered ? std::optional(document) : std::nullopt);
    // The app's own facts, used wherever the document has nothing to say.
    in.micStatus = u"not_determined"_s;
    in.workerRestarts = 3;
    // The block ends at the empty line before the app log, so an extra line in this part would
    // fail the comparison.
    QCOMPARE(block(buildDiagnostics(in), u"Microphone"_s), expected);
}

// A member of the wrong kind costs only its own lines: the rest of the document is read, the
// member's lines fall back as if it were missing, and the report names it near its top.
void TestDiagnostics::wrongKindOfMemberIsNamedAndLeftOut_data() {
    QTest::addColumn<QJsonObject>("document");
    // How the report names the member and the kind it should have been.
    QTest::addColumn<QString>("unread");
    QTest::addColumn<QStringList>("lines"); // lines the wrong member leaves as if it were missing
    QTest::newRow("readiness") << json(R"({"readiness": ["armed"]})")
                               << u"\"readiness\" is not an object"_s
                               << QStringList{u"Readiness: unknown"_s, u"Reasons: none"_s};
    QTest::newRow("permissions") << json(R"({"permissions": "granted"})")
                                 << u"\"permissions\" is not an object"_s
                                 << QStringList{u"Microphone: not_determined"_s,
                                                u"Local Network: unknown"_s};
    QTest::newRow("audio_devices")
        << json(R"({"audio_devices": {"name": "Mic"}})") << u"\"audio_devices\" is not a list"_s
        << QStringList{u"Audio inputs seen: none"_s};
    // Text that looks like a number is not converted; otherwise the line would end with "(service
    // count: 3)".
    QTest::newRow("worker_restarts")
        << json(R"({"worker_restarts": "3"})") << u"\"worker_restarts\" is not a number"_s
        << QStringList{u"Tessil service restarts: 1"_s};
    QTest::newRow("log_tail") << json(R"({"log_tail": "one line"})")
                              << u"\"log_tail\" is not a list"_s
                              << QStringList{u"--- Tessil service log (last 0 lines) ---"_s};
    // The document has log_tail first, but the notice follows the order of the report, so
    // readiness is named first.
    QTest::newRow("two of them, in the report's order")
        << json(R"({"log_tail": 7, "readiness": "armed"})")
        << u"\"readiness\" is not an object; \"log_tail\" is not a list"_s
        << QStringList{u"Readiness: unknown"_s, u"--- Tessil service log (last 0 lines) ---"_s};
}

void TestDiagnostics::wrongKindOfMemberIsNamedAndLeftOut() {
    QFETCH(QJsonObject, document);
    QFETCH(QString, unread);
    QFETCH(QStringList, lines);
    // Its line has to appear in each row, which shows that one bad member does not cost the
    // others.
    document.insert(u"version"_s, u"2.0.0"_s); // what the report can still read
    DiagnosticsInputs in = inputs(document);
    in.micStatus = u"not_determined"_s;
    in.workerRestarts = 1;
    const QString report = buildDiagnostics(in);
    const QStringList all = report.split(u'\n');
    // Index 2 is the line right after the title and the time.
    QCOMPARE(all.at(2), u"Could not read all of the service's diagnostics: %1. Their lines are "
                        "left out."_s.arg(unread));
    // The function that lists the unread members has to agree with the notice, in wording and in
    // order.
    QCOMPARE(unreadableMembers(document).join(u"; "_s), unread);
    QVERIFY(all.contains(u"Service version: 2.0.0"_s));
    for (const QString& line : lines)
        QVERIFY2(all.contains(line), qPrintable(line + u"\nnot in\n"_s + report));
}

// The system's lines are worded for the computer the app runs on.
void TestDiagnostics::platformLabels_data() {
    QTest::addColumn<DiagnosticsLabels>("labels");
    QTest::addColumn<QStringList>("expected"); // the system, processor and Local Network lines
    QTest::newRow("macOS") << macLabels
                           << QStringList{u"macOS: macOS 14.4 (service reports 14.4.1)"_s,
                                          u"Chip: Apple M2"_s, u"Local Network: granted"_s};
    // The document does grant Local Network here, yet the line is left out because the labels say
    // this system has no such permission. The system's name changes, while the version text stays
    // as it was given.
    QTest::newRow("Linux") << DiagnosticsLabels{u"Linux"_s, u"Processor"_s, false}
                           << QStringList{u"Linux: macOS 14.4 (service reports 14.4.1)"_s,
                                          u"Processor: Apple M2"_s};
}

void TestDiagnostics::platformLabels() {
    QFETCH(DiagnosticsLabels, labels);
    QFETCH(QStringList, expected);
    DiagnosticsInputs in = inputs(json(R"({"macos": "14.4.1", "chip": "Apple M2",
        "permissions": {"local_network": "granted"}})"));
    in.labels = labels;
    // Picks out the lines in question by their values and not by their labels, since the labels
    // are what differs between the rows.
    QStringList lines;
    for (const QString& line : buildDiagnostics(in).split(u'\n'))
        if (line.contains(u"14.4"_s) || line.contains(u"M2"_s) || line.contains(u"Local"_s))
            lines << line;
    QCOMPARE(lines, expected);
}

// The sizes lie round the limit: nothing, just full, one too many, and far too many.
void TestDiagnostics::logSectionsKeepTheLast200Lines_data() {
    QTest::addColumn<int>("lines");
    QTest::newRow("none") << 0;
    QTest::newRow("exactly 200") << 200;
    QTest::newRow("201") << 201;
    QTest::newRow("500") << 500;
}

void TestDiagnostics::logSectionsKeepTheLast200Lines() {
    QFETCH(int, lines);
    const QStringList app = numbered(u"app"_s, lines);
    const QStringList service = numbered(u"service"_s, lines);
    // Both logs get the same number of lines but different words, so a mix-up of the two would
    // show.
    DiagnosticsInputs in =
        inputs(QJsonObject{{u"log_tail"_s, QJsonArray::fromStringList(service)}});
    in.appLog = app;
    const QString report = buildDiagnostics(in);
    // The heading gives the number of lines kept, not the number there were. With 201 lines the
    // first is dropped; with 500 the log starts at number 301.
    const qsizetype kept = std::min(lines, 200);
    QCOMPARE(block(report, u"--- App log"_s),
             QStringList{u"--- App log (last %1 lines) ---"_s.arg(kept)} + app.mid(lines - kept));
    QCOMPARE(block(report, u"--- Tessil service log"_s),
             QStringList{u"--- Tessil service log (last %1 lines) ---"_s.arg(kept)} +
                 service.mid(lines - kept));
}

// Every text from the service or the app's own knowledge comes through with its controls
// written out: the report's only line breaks are its own, and a terminal gets no escapes.
void TestDiagnostics::controlsFromOutsideAreEscaped() {
    // Holds line breaks, a forged log line, escape and bell characters and a Unicode line
    // separator, so that it could both fake lines and steer a terminal.
    const QString hostile =
        u"a\n2027-01-01T00:00:00.000 forged\r\x1b]52;c;aGk=\x07\x1b[2J\u2028z"_s;
    // The same text with each control written out in visible characters; the ordinary ones are
    // untouched.
    const QString shown =
        u"a\\n2027-01-01T00:00:00.000 forged\\r\\x1b]52;c;aGk=\\x07\\x1b[2J\\u2028z"_s;
    // Put into each member that the report prints, so a place that forgot to escape would be found
    // by the loop below.
    const QJsonValue text(hostile);
    DiagnosticsInputs in = inputs(QJsonObject{
        {u"version"_s, text},
        {u"macos"_s, text},
        {u"chip"_s, text},
        {u"readiness"_s, QJsonObject{{u"state"_s, text},
                                     {u"headline"_s, text},
                                     {u"reasons"_s, QJsonArray{QJsonObject{{u"code"_s, text}}}}}},
        {u"permissions"_s, QJsonObject{{u"microphone"_s, text}, {u"local_network"_s, text}}},
        {u"audio_devices"_s, QJsonArray{QJsonObject{{u"name"_s, text}, {u"channels"_s, text}}}},
        {u"last_worker_error"_s, text},
        {u"log_tail"_s, QJsonArray{text}},
    });
    in.appLog = QStringList{hostile};
    const QString report = buildDiagnostics(in);
    // A line break is allowed here because the report's own lines end in one; the line count
    // further down shows that none came from the text.
    for (const QChar c : report)
        QVERIFY2(c == u'\n' || (c >= u' ' && c != u'\x7f' && c != u'\u2028'),
                 qPrintable(u"U+%1 in the report"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'))));
    QVERIFY(report.contains(u"Last service error: "_s + shown));
    // One for each place: version, system, chip, state, headline, reason, two permissions, the
    // input's name and channels, the last error, the service log and the app log.
    QCOMPARE(report.count(u"forged"_s), 13);
    // The same document with harmless values has to give as many lines, apart from the one app log
    // line it is not given.
    QCOMPARE(report.split(u'\n').size(),
             buildDiagnostics(
                 inputs(QJsonObject{
                     {u"version"_s, u"v"_s},
                     {u"macos"_s, u"v"_s},
                     {u"chip"_s, u"v"_s},
                     {u"readiness"_s,
                      QJsonObject{{u"state"_s, u"v"_s},
                                  {u"headline"_s, u"v"_s},
                                  {u"reasons"_s, QJsonArray{QJsonObject{{u"code"_s, u"v"_s}}}}}},
                     {u"permissions"_s,
                      QJsonObject{{u"microphone"_s, u"v"_s}, {u"local_network"_s, u"v"_s}}},
                     {u"audio_devices"_s,
                      QJsonArray{QJsonObject{{u"name"_s, u"v"_s}, {u"channels"_s, u"v"_s}}}},
                     {u"last_worker_error"_s, u"v"_s},
                     {u"log_tail"_s, QJsonArray{u"v"_s}},
                 }))
                     .split(u'\n')
                     .size() +
                 1); // the app log line the clean report lacks

    // Without a document other texts reach the report, and they need the same care: the failure's
    // wording, the error output and the status.
    DiagnosticsInputs unanswered = inputs();
    unanswered.error = hostile;
    unanswered.serviceErrorTail = QStringList{hostile};
    unanswered.status =
        DiagnosticsStatus{hostile, DiagnosticsStatus::Verdict{hostile, hostile, {hostile}}};
    const QString fallback = buildDiagnostics(unanswered);
    QVERIFY(!fallback.contains(u'\x1b'));
    // One in the failure, one in the error output and four from the status: version, state,
    // headline and reason.
    QCOMPARE(fallback.count(u"forged"_s), 6);
    QVERIFY(fallback.contains(u"did not answer for diagnostics ("_s + shown));
}

void TestDiagnostics::collectAsksTheConnectedService() {
    Rig rig;
    // Set before start-up with another version, so the 2.0.0 found later must have come from the
    // diagnostics request.
    rig.service().statusDoc = QJsonObject{{u"state"_s, u"ready"_s}, {u"version"_s, u"1.9.0"_s}};
    AppState& state = rig.started();
    rig.service().replies[u"GET /diagnostics"_s] =
        json(R"({"version": "2.0.0", "log_tail": ["the service's own line"]})");
    const QString report = settled(rig.clock, collectDiagnostics(state));
    // One request for one report.
    QCOMPARE(rig.service().count(u"GET /diagnostics"_s), 1);
    QVERIFY(report.contains(u"\nService version: 2.0.0\n"_s));
    QVERIFY(!report.contains(u"did not answer"_s));
    // The service log comes last, so no error output was added after it.
    QVERIFY(report.endsWith(u"(last 1 lines) ---\nthe service's own line"_s));
}

void TestDiagnostics::collectWhenTheServiceStopsAnswering() {
    Rig rig;
    // There is no headline here; the one in the expected text is supplied by the app.
    rig.service().statusDoc = json(R"({"state": "ready", "version": "1.9.0",
        "readiness": {"state": "not_armed", "reasons": [{"code": "mic_denied"}]}})");
    rig.worker->tail = QStringList{u"Traceback (most recent call last):"_s, u"OSError"_s};
    AppState& state = rig.started();
    // Switched off only after start-up, so the app still holds a status to fall back on.
    rig.service().alive = false;
    const QString report = settled(rig.clock, collectDiagnostics(state));
    QVERIFY(report.contains(u"did not answer for diagnostics (Connection refused)."_s));
    // The version and the system's name depend on the build and the computer, so they are asked
    // for here and not written out.
    const QString appVersion = bundleVersion().value_or(u"unknown"_s);
    // The line exists only on a system that has this permission, so it is left out of the expected
    // lines elsewhere.
    const QStringList platformLines =
        hasLocalNetworkPermission() ? QStringList{u"Local Network: unknown"_s} : QStringList();
    QCOMPARE(block(report, u"App version"_s),
             (QStringList{u"App version: "_s + appVersion, u"Service version: 1.9.0"_s,
                          systemName() + u": "_s + QSysInfo::prettyProductName(),
                          processorWord() + u": unknown"_s,
                          u"Readiness: not_armed \u2014 Not armed for the next service"_s,
                          u"Reasons: mic_denied"_s, u"Microphone: unknown"_s} +
              platformLines +
              QStringList{u"Audio inputs seen: unknown"_s, u"Tessil service restarts: 0"_s}));
    QVERIFY(report.endsWith(u"--- Tessil service error output (last 2 lines) ---\n"
                            "Traceback (most recent call last):\nOSError"_s));
}

void TestDiagnostics::collectWithoutAConnection() {
    Rig rig;
    // Built but not started, so there is no client to ask and no status either.
    AppState& state = rig.build(); // never connected
    const QString report = settled(rig.clock, collectDiagnostics(state));
    QCOMPARE(report.split(u'\n').at(2),
             u"The Tessil service did not answer for diagnostics (not connected). Below is what "
             "the app itself knows."_s);
    QVERIFY(report.contains(u"\nAudio inputs seen: unknown\n"_s));
    // The report stops here: with no error output to show, that section has no heading.
    QVERIFY(report.endsWith(u"--- Tessil service log (last 0 lines) ---"_s));
}

// Follows an unreadable member from the service's answer to the report, through the same path that
// the app uses.
void TestDiagnostics::collectNamesWhatItCouldNotRead() {
    Rig rig;
    AppState& state = rig.started();
    rig.service().replies[u"GET /diagnostics"_s] =
        json(R"({"version": "2.0.0", "audio_devices": "Mic"})");
    const QString report = settled(rig.clock, collectDiagnostics(state));
    QCOMPARE(report.split(u'\n').at(2),
             u"Could not read all of the service's diagnostics: \"audio_devices\" is not a list. "
             "Their lines are left out."_s);
    QVERIFY(report.contains(u"\nApp version: %1\nService version: 2.0.0\n"_s.arg(
        bundleVersion().value_or(u"unknown"_s))));
    // The unread member leaves the same line as a missing one.
    QVERIFY(report.contains(u"\nAudio inputs seen: none\n"_s));
}

// The time limit runs on the fake clock while the request goes over a real connection, so the test
// has to switch between moving the clock and running the event loop.
void TestDiagnostics::slowServiceIsGivenTenSeconds() {
    FakeClock clock;
    HttpStub stub;
    HttpStub::Reply hang;
    // The stub takes the request and never answers, so it is the limit that ends the wait.
    hang.hang = true;
    stub.on("GET /diagnostics", hang);
    DiagnosticsSources sources;
    sources.client =
        std::make_shared<HttpWorkerClient>(stub.url().toString(), u"tok-123456"_s, clock);
    sources.clock = &clock;
    AppLog log(std::nullopt, clock);
    // Shared between the test and the coroutine, which receives its own copy of the pointer and
    // can write the result whenever it gets there.
    auto report = std::make_shared<std::optional<QString>>();
    // Has no captures: what it needs comes in as parameters, which are kept in the coroutine's
    // frame across the wait.
    auto keep = [](QCoro::Task<DiagnosticsReport> task,
                   std::shared_ptr<std::optional<QString>> into) -> QCoro::Task<> {
        *into = (co_await std::move(task)).text;
    };
    auto running = keep(gatherDiagnostics(sources, log), report);
    // The request must be on its way before the clock is moved, or the time would pass before
    // there was anything to limit.
    QTRY_COMPARE(stub.requestsTo("/diagnostics").size(), 1);
    // One millisecond short of the limit, so there must be no report yet; the next one brings it.
    clock.advance(9999ms);
    QVERIFY(!*report);
    clock.advance(1ms);
    QTRY_VERIFY(report->has_value());
    QVERIFY(report->value().contains(u"did not answer for diagnostics (no reply within 10 s)."_s));
}

// The token the service is reached with is hidden wherever it shows up, as the finder
// registers it as a secret and the report is redacted as a whole.
void TestDiagnostics::controlTokenNeverAppears() {
    const QString token = u"c0ntr0l5ecretZ9"_s;
    HttpStub stub;
    // The token comes back in two places, an error message and a log line, so hiding it in one
    // member would not be enough.
    stub.onJson("GET /diagnostics", (u"{\"version\": \"0.9.0\", \"last_worker_error\": \"bad %1\","
                                     " \"log_tail\": [\"started with %1\"]}"_s)
                                        .arg(token)
                                        .toUtf8());
    // Filled by hand, so the service is found through these two values and not through the
    // variables of the process running the test.
    QProcessEnvironment environment;
    environment.insert(u"VQTESSIL_CONTROL_URL"_s, stub.url().toString());
    environment.insert(u"VQTESSIL_CONTROL_TOKEN"_s, token);
    AppLog log(std::nullopt);
    const DiagnosticsReport whole = awaitTask(runningServiceDiagnostics(environment, log));
    QVERIFY(whole.unread.isEmpty());
    const QString report = whole.text;
    QCOMPARE(stub.requestsTo("/diagnostics").size(), 1);
    // The request still carries the real token; hiding it applies to the report alone.
    QCOMPARE(stub.requestsTo("/diagnostics").first().headers.value("x-tessil-token"),
             token.toUtf8());
    QVERIFY(report.contains(u"\nService version: 0.9.0\n"_s));
    // Only the token is replaced; the words round it stay readable.
    QVERIFY(report.contains(u"\nLast service error: bad [redacted]\n"_s));
    QVERIFY(report.endsWith(u"\nstarted with [redacted]"_s));
    // The last word on it: the token is nowhere in the text, whichever line it came from.
    QVERIFY(!report.contains(token));
}

// The report is plain text, so an event loop without a GUI is enough.
QTEST_GUILESS_MAIN(TestDiagnostics)
#include "test_diagnostics.moc"
