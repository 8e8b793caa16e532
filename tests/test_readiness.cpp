/*
 * Checks how a readiness document is read, what the app does for a reason's fix or a notice, and
 * how the widgets show it. JSON literals become Readiness or ReadinessReason values, which are
 * checked directly, passed to an AppState running on a fake service, or given to views whose
 * buttons are clicked. The app tests share the Connected fixture: a test sets replies or refusals
 * first, runs one action to its end, then reads the recorded calls, message, log and opened links.
 * The view tests find widgets by object names that carry the reason's code, and pass lambdas as
 * callbacks to see what a click triggers.
 */
#include "app_state/app_state.h"
#include "support/app_rig.h"
#include "support/find.h"
#include "views/choose_board_dialog.h"
#include "views/readiness_banner.h"
#include "views/readiness_notices.h"
#include "views/readiness_status.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// moc reads raw strings as plain ones, so the JSON below has no "//" (written "\/\/") and no
// lone apostrophe.
QJsonObject json(const char* text) {
    // A mistake in a literal stops the whole run through qFatal, so it can't pass as a document
    // with missing fields. Valid JSON whose top level isn't an object gets through and comes back
    // as an empty object.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", text);
    return doc.object();
}

// Stands for an absent optional in QString columns, so that absent and empty stay apart: a fix
// with "url": "" is expected as "", one with "url": null as this marker.
const QString none = QStringLiteral("<none>");

QString orNone(const std::optional<QString>& text) {
    return text.value_or(none);
}

// Wraps the JSON of a fix in a reason whose code is "r1" and whose text is fixed, for tests where
// only the fix matters. The argument must itself be a JSON object, since json() turns other valid
// JSON into an empty one.
ReadinessReason reasonWith(const char* fix) {
    QJsonObject reason = json(R"({"code": "r1", "text": "Something is missing."})");
    reason.insert("fix", json(fix));
    return ReadinessReason(reason);
}

// An AppState connected to a fake service that records every call and link opened.
struct Connected {
    // The order of these members matters: they are initialised from top to bottom, and app is a
    // reference obtained from rig, so rig has to come first.
    Rig rig;
    AppState& app = rig.started();
    QList<QUrl> opened;
    bool opens = true;

    // The opener keeps a pointer to this object, so a Connected must stay where it was built and
    // not be copied. The body runs after opened and opens have their initial values.
    Connected() {
        // The link is recorded before the result is returned, so a link whose opening fails still
        // appears in opened. Because opens is read at call time, a test can change it after
        // construction.
        rig.urlOpener = [this](const QUrl& url) {
            opened << url;
            return opens;
        };
        // Drops whatever was recorded while the app started, so tests can compare the whole list
        // of calls with what their own action made.
        rig.service().calls.clear();
    }
    FakeWorkerClient& service() { return rig.service(); }
    // Drives an app action to its end: settling the clock lets pending work go on, and the task
    // must then be finished. It is taken by value, which keeps it alive while the clock settles.
    // QVERIFY returns from this helper alone, so after a failure here the calling test still runs
    // its next lines.
    void run(QCoro::Task<> task) {
        rig.clock.settle();
        QVERIFY(task.isReady());
    }
};
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot named without that ending, which then runs once per row. Rows must stream
// their values in the order the columns were added, with matching types.
class TestReadiness : public QObject {
    Q_OBJECT
private slots:
    void readinessMembers_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("listening");
        QTest::addColumn<int>("reasons");

        QTest::newRow("empty") << QJsonObject() << "unknown"
                               << "Not armed for the next service" << none << 0;
        // With no headline sent, the armed one is built from next_block.when: "Sunday 9:00" gives
        // "Ready for Sunday 9:00".
        QTest::newRow("armed")
            << json(R"({"state": "armed", "next_block": {"when": "Sunday 9:00"}})") << "armed"
            << "Ready for Sunday 9:00" << none << 0;
        // A headline from the service replaces the built one, whatever would have been derived
        // from the state.
        QTest::newRow("headline wins while armed")
            << json(R"({"state": "armed", "headline": "All set"})") << "armed"
            << "All set" << none << 0;
        QTest::newRow("checking") << json(R"({"state": "checking"})") << "checking"
                                  << "Checking…" << none << 0;
        // A next_block without "when" gives nothing to name, so the headline is the general one
        // rather than a sentence with a gap in it.
        QTest::newRow("next block without when")
            << json(R"({"state": "not_armed", "next_block": {"id": 3}})") << "not_armed"
            << "Not armed for the next service" << none << 0;
        // A state that isn't known is passed through as it is, not turned into "unknown". The
        // headline falls back to the not-armed wording, so an unfamiliar state doesn't read as
        // ready.
        QTest::newRow("other state") << json(R"({"state": "paused"})") << "paused"
                                     << "Not armed for the next service" << none << 0;
        // Numbers and booleans are accepted where text is expected and become their usual
        // spelling: 5 gives "5", false gives "false", 2.5 gives "2.5".
        QTest::newRow("scalars as text")
            << json(R"({"state": 5, "headline": false, "listening": 2.5})") << "5"
            << "false"
            << "2.5" << 0;
        // Null, objects and lists are not turned into text. Each such field acts as if it had not
        // been sent: the state is "unknown", the headline is the general one, and a "reasons" that
        // is a string counts as no reasons.
        QTest::newRow("wrong types fall back")
            << json(R"({"state": null, "headline": {"x": 1}, "next_block": "soon",
                        "reasons": "none", "notices": {"code": "n"}, "listening": [1]})")
            << "unknown"
            << "Not armed for the next service" << none << 0;
        // The conversion of scalars holds inside next_block too: the number 10 ends up in the
        // sentence as "10".
        QTest::newRow("when as text")
            << json(R"({"state": "not_armed", "next_block": {"when": 10}})") << "not_armed"
            << "Not armed for 10" << none << 0;
        // An empty listening text counts as absent, unlike a fix's url, where empty and absent
        // differ.
        QTest::newRow("empty listening") << json(R"({"listening": ""})") << "unknown"
                                         << "Not armed for the next service" << none << 0;
        // Of the five entries just the two objects are kept, so the size is 2. One bad entry
        // doesn't cost the rest of the list.
        QTest::newRow("reasons that are not objects are skipped")
            << json(R"({"reasons": [1, {"code": "a"}, "b", null, {"code": "c"}],
                        "listening": "Listens to USB"})")
            << "unknown"
            << "Not armed for the next service"
            << "Listens to USB" << 2;
    }
    // The same assertions run for every row, so a new row needs no new code here.
    void readinessMembers() {
        QFETCH(QJsonObject, doc);
        const Readiness readiness(doc);
        QTEST(readiness.state(), "state");
        QTEST(readiness.headline(), "headline");
        QTEST(orNone(readiness.listening()), "listening");
        // The cast is needed because the column holds an int while Qt 6 containers return a wider
        // size type, and QTEST compares values of one type.
        QTEST(int(readiness.reasons().size()), "reasons");
        // The three predicates must agree with state() on every row. For "paused" and "unknown"
        // this means that all three are false.
        QCOMPARE(readiness.armed(), readiness.state() == "armed");
        QCOMPARE(readiness.notArmed(), readiness.state() == "not_armed");
        QCOMPARE(readiness.checking(), readiness.state() == "checking");
    }

    // Covers the fallbacks of a reason and of its fix. An absent label reads "Fix", an absent
    // action reads "steps", and shownSteps() turns to the reason's own text when the fix has no
    // usable steps.
    void reasonMembers_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("shownSteps");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("choices"); // "console=label"

        // The steps fall back to the text even when that is empty, so the result is a list with
        // one empty string, not an empty list.
        QTest::newRow("empty") << QJsonObject() << ""
                               << "Fix"
                               << "steps" << QStringList{""} << none << QStringList();
        QTest::newRow("no fix: own text is the step")
            << json(R"({"code": "mic", "text": "Allow the microphone."})") << "mic"
            << "Fix"
            << "steps" << QStringList{"Allow the microphone."} << none << QStringList();
        // A fix that is a plain string is treated as no fix at all: its words are shown nowhere,
        // and the label, action and steps take their defaults.
        QTest::newRow("fix not an object")
            << json(R"({"code": 7, "text": "T", "fix": "open it"})") << "7"
            << "Fix"
            << "steps" << QStringList{"T"} << none << QStringList();
        // Six entries give three steps. The string, the number 2 and true are kept as text; null,
        // the object and the nested list are dropped without leaving a gap.
        QTest::newRow("steps as text, odd entries dropped")
            << json(R"({"text": "T", "fix": {"label": "Allow", "action": "open_settings",
                        "steps": ["Open Settings", 2, true, null, {"a": 1}, ["b"]],
                        "url": "x-apple.systempreferences:mic"}})")
            << ""
            << "Allow"
            << "open_settings" << QStringList{"Open Settings", "2", "true"}
            << "x-apple.systempreferences:mic" << QStringList();
        // A lone string is not taken as a list of one step. It is ignored, and the reason's text
        // "T" is shown instead.
        QTest::newRow("steps not a list")
            << json(R"({"text": "T", "fix": {"steps": "do it"}})") << ""
            << "Fix"
            << "steps" << QStringList{"T"} << none << QStringList();
        // An empty url is present but blank, which the app and the notices treat differently from
        // no url: a notice with an empty one still gets its open button.
        QTest::newRow("empty url is a link") << json(R"({"fix": {"url": ""}})") << ""
                                             << "Fix"
                                             << "steps" << QStringList{""} << "" << QStringList();
        QTest::newRow("null url is none") << json(R"({"fix": {"url": null}})") << ""
                                          << "Fix"
                                          << "steps" << QStringList{""} << none << QStringList();
        QTest::newRow("object url is none") << json(R"({"fix": {"url": {"href": "x"}}})") << ""
                                            << "Fix"
                                            << "steps" << QStringList{""} << none << QStringList();
        // Six entries give three choices. An entry needs to be an object with a console that isn't
        // empty, so "no console", the bare "tf1" and the blank console are dropped. A missing
        // label is kept as empty, and the scalars 7 and true are read as text.
        QTest::newRow("choices") << json(R"({"fix": {"action": "choose_board", "choices": [
                        {"console": "ql5", "label": "QL5 at front"}, {"console": "cl1"},
                        {"label": "no console"}, "tf1", {"console": "", "label": "empty"},
                        {"console": 7, "label": true}]}})")
                                 << ""
                                 << "Fix"
                                 << "choose_board" << QStringList{""} << none
                                 << QStringList{"ql5=QL5 at front", "cl1=", "7=true"};
        QTest::newRow("choices not a list")
            << json(R"({"fix": {"choices": {"console": "ql5"}}})") << ""
            << "Fix"
            << "steps" << QStringList{""} << none << QStringList();
    }
    void reasonMembers() {
        QFETCH(QJsonObject, doc);
        const ReadinessReason reason(doc);
        QTEST(reason.code(), "code");
        QTEST(reason.fix().label(), "label");
        QTEST(reason.fix().action(), "action");
        QTEST(reason.shownSteps(), "shownSteps");
        QTEST(orNone(reason.fix().url()), "url");
        // Each choice is flattened to "console=label", so one list comparison checks both fields,
        // the order and the number of choices.
        QStringList choices;
        for (const BoardChoice& choice : reason.fix().choices())
            choices << choice.console + "=" + choice.label;
        QTEST(choices, "choices");
    }

    void boardChoiceShowsConsoleWithoutLabel() {
        // The outer parentheses keep the commas inside the braces from being read as extra macro
        // arguments. The stored label stays empty; the console stands in for it just when the name
        // is shown.
        QCOMPARE((BoardChoice{"cl1", ""}.shownName()), QString("cl1"));
        QCOMPARE((BoardChoice{"cl1", "CL1"}.shownName()), QString("CL1"));
    }

    // -- fixes --

    void passwordFixes_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");

        // The fake service records a call as method, path and, where there is one, the compact
        // JSON body. These strings are compared whole, so a changed body fails the test as a
        // changed path would.
        const QString power = "POST /power/restart {}";
        const QString wake = "POST /wake/hardware {\"if_needed\":false}";
        // The expected sentence is built with computerWord(), as the app's text is, so the row
        // holds on each platform.
        QTest::newRow("power ok")
            << "power_restart" << power << json(R"({"ok": true})")
            << QString("This %1 will now start up by itself when its power comes on.")
                   .arg(computerWord())
            << none;
        // Closing the password window is reported as a choice, not a failure: the message says
        // nothing changed, and no details are attached.
        QTest::newRow("power canceled")
            << "power_restart" << power << json(R"({"ok": false, "canceled": true})")
            << "Not changed — the password window was closed." << none;
        // The operator reads a fixed sentence, while the raw error text from the service goes into
        // the details.
        QTest::newRow("power error")
            << "power_restart" << power << json(R"({"ok": false, "error": "pmset failed"})")
            << "Couldn't change this on this computer."
            << "pmset failed";
        // Success needs a real true. The string "yes" doesn't count, and with neither "canceled"
        // nor "error" the result is the plain failure message without details.
        QTest::newRow("power neither") << "power_restart" << power << json(R"({"ok": "yes"})")
                                       << "Couldn't change this on this computer." << none;
        QTest::newRow("wake ok") << "hardware_wake" << wake << json(R"({"ok": true})")
                                 << QString(
                                        "Wake times set — this %1 will wake before each service.")
                                        .arg(computerWord())
                                 << none;
        // Here "ok" is missing rather than false; "canceled" alone is enough to choose the
        // message.
        QTest::newRow("wake canceled")
            << "hardware_wake" << wake << json(R"({"canceled": true})")
            << "Wake times weren't set — the password window was closed." << none;
        // An error sent as a number is still shown, as the text "12".
        QTest::newRow("wake error number") << "hardware_wake" << wake << json(R"({"error": 12})")
                                           << "Wake times couldn't be set on this computer."
                                           << "12";
    }
    void passwordFixes() {
        QFETCH(QString, action);
        QFETCH(QString, request);
        QFETCH(QJsonObject, reply);
        Connected service;
        // Replies are keyed by method and path without the body: section(' ', 0, 1) turns "POST
        // /power/restart {}" into "POST /power/restart".
        service.service().replies[request.section(' ', 0, 1)] = reply;
        const ReadinessReason reason(QJsonObject{
            {"code", "x"}, {"fix", QJsonObject{{"action", action}, {"label", "Fix it"}}}});
        service.run(service.app.fixReadiness(reason));
        QTEST(service.app.message().value_or(none), "message");
        QTEST(service.app.messageDetails().value_or(none), "details");
        const QStringList calls = service.service().calls;
        QVERIFY2(calls.contains(request), qPrintable(calls.join(", ")));
        // The re-check must follow the request, or it would report the state from before the fix.
        // A missing re-check fails here too, since indexOf then gives -1, which is less than the
        // request's index.
        QVERIFY(calls.indexOf(request) < calls.indexOf("POST /readiness"));
        QCOMPARE(calls.last(), QString("GET /status")); // the re-check ends with a fresh status
    }

    // When the call itself is refused there is no reply to read, so the refusal text is added to
    // the fixed sentence in the message. The re-check still runs, and the app must not be left
    // busy.
    void failedPasswordFixSaysOnlyTheErrorAndStillRechecks() {
        Connected service;
        service.service().refusals["POST /wake/hardware"] = "Only the owner can do that";
        service.run(service.app.fixReadiness(reasonWith(R"({"action": "hardware_wake"})")));
        QCOMPARE(
            service.app.message(),
            QString("Wake times couldn't be set on this computer. Only the owner can do that"));
        QCOMPARE(service.service().count("POST /readiness"), 1);
        QVERIFY(!service.app.busy());
    }

    // The re-check comes on top of the fix, so a refusal of it gives no message, and the status is
    // fetched all the same. The "steps" action sends nothing of its own, which leaves exactly
    // these two calls.
    void failedRecheckIsIgnored() {
        Connected service;
        service.service().refusals["POST /readiness"] = "busy";
        service.run(service.app.fixReadiness(reasonWith(R"({"action": "steps"})")));
        QVERIFY(!service.app.message());
        QCOMPARE(service.service().calls, (QStringList{"POST /readiness", "GET /status"}));
    }

    // An action the app doesn't know behaves like "steps", so a newer service can send one without
    // causing an error. For "choose_board" the choice itself goes through chooseBoard(); passing
    // the reason here just re-checks.
    void actionsWithoutARequestOnlyRecheck_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("steps") << "steps";
        QTest::newRow("unknown") << "reboot_the_church";
        QTest::newRow("choose board") << "choose_board";
    }
    void actionsWithoutARequestOnlyRecheck() {
        QFETCH(QString, action);
        Connected service;
        const ReadinessReason reason(QJsonObject{{"fix", QJsonObject{{"action", action}}}});
        service.run(service.app.fixReadiness(reason));
        QCOMPARE(service.service().calls, (QStringList{"POST /readiness", "GET /status"}));
        QVERIFY(!service.app.message());
    }

    // Some fixes send no request of their own but set a flag asking for a part of the app to be
    // shown. The flag stays set until it is cleared, and each of the two fixes also re-checks,
    // hence the count of 2.
    void requestFlagsNotifyAndClearQuietly() {
        Connected service;
        AppState& app = service.app;
        QSignalSpy changes(&app, &AppState::changed);
        service.run(app.fixReadiness(reasonWith(R"({"action": "schedule"})")));
        QVERIFY(app.scheduleFocusRequested());
        QVERIFY(!app.audioInputRequested());
        service.run(app.fixReadiness(reasonWith(R"({"action": "audio_input"})")));
        QVERIFY(app.audioInputRequested());
        QCOMPARE(service.service().count("POST /readiness"), 2);
        // The number of signals so far is kept instead of a fixed figure, since the fixes and
        // their re-checks signal as well. Clearing must add none: whoever handles a changed signal
        // can clear the flag without starting another round.
        const int seen = int(changes.size());
        app.clearScheduleFocusRequest();
        app.clearAudioInputRequest();
        QVERIFY(!app.scheduleFocusRequested() && !app.audioInputRequested());
        QCOMPARE(changes.size(), seen);
    }

    // This is the one fix here that makes no call: it ends the deferral of the terms and signals
    // once, so listeners see the new state.
    void termsFixOpensTheReviewWithoutARecheck() {
        Connected service;
        QSignalSpy changes(&service.app, &AppState::changed);
        service.run(service.app.fixReadiness(reasonWith(R"({"action": "terms"})")));
        QVERIFY(!service.app.termsDeferred());
        QCOMPARE(changes.size(), 1);
        QVERIFY(service.service().calls.isEmpty());
    }

    void openByItselfFixTurnsItOnAndRechecks() {
        Connected service;
        // The preference is set to false first, so that the true seen below can come from nothing
        // but the fix.
        service.rig.prefs->values["open_by_itself"] = false;
        service.run(service.app.fixReadiness(reasonWith(R"({"action": "open_by_itself"})")));
        QVERIFY(service.app.openByItself());
        QCOMPARE(service.rig.prefs->values.value("open_by_itself"), QVariant(true));
        QCOMPARE(service.service().count("POST /readiness"), 1);
    }

    // The fix column is JSON text because reasonWith() parses it. Expected values cover what
    // reached the opener, the message and the last log entry; the re-check is the same for every
    // row and is asserted in the test itself.
    void openSettings_data() {
        QTest::addColumn<QString>("fix");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");

        // With the link opened, the message is the first step alone; the second is left out.
        QTest::newRow("link and first step")
            << R"({"action": "open_settings", "url": "https:\/\/example.org/mic",
                   "steps": ["Turn on Tessil.", "Come back."]})"
            << true << "https://example.org/mic"
            << "Turn on Tessil." << none;
#ifdef Q_OS_MACOS
        // This link is handed to the opener on macOS alone, so the row has another form on other
        // platforms, where the refusal is logged and no message is set.
        QTest::newRow("settings pane") << R"({"action": "open_settings",
                   "url": "x-apple.systempreferences:com.apple.mic", "steps": ["Turn on Tessil."]})"
                                       << true << "x-apple.systempreferences:com.apple.mic"
                                       << "Turn on Tessil." << none;
#else
        // The screen showed the steps instead: nothing more is said.
        QTest::newRow("settings pane off a Mac")
            << R"({"action": "open_settings", "url": "x-apple.systempreferences:com.apple.mic",
                   "steps": ["Turn on Tessil."]})"
            << true << none << none
            << "open settings: x-apple.systempreferences:com.apple.mic opens only on a Mac";
#endif
        // Without steps in the fix there is no message. The reason's text isn't used in their
        // place here, although shownSteps() would return it.
        QTest::newRow("web link without steps")
            << R"({"action": "open_settings", "url": "https:\/\/example.org/help"})" << true
            << "https://example.org/help" << none << none;
        // A blank link is skipped without a log entry or a message, even though a step is given.
        // The re-check still happens.
        QTest::newRow("empty url: nothing at all")
            << R"({"action": "open_settings", "url": "", "steps": ["Step"]})" << true << none
            << none << none;
        QTest::newRow("no url: nothing at all")
            << R"({"action": "open_settings", "steps": ["Step"]})" << true << none << none << none;
        // The link did reach the opener, which returned false. The failure message then takes the
        // place of the step "S", and the link goes into the details.
        QTest::newRow("opener fails: logged, and said with the link to copy")
            << R"({"action": "open_settings", "url": "https:\/\/example.org/a", "steps": ["S"]})"
            << false << "https://example.org/a"
            << "Couldn't open the link. It's in the details, to copy."
            << "open settings: nothing opened https://example.org/a";
        // The kind of link is checked before the opener is called, so a file link from the service
        // never launches anything. The refusal is logged, and the step is still shown so the
        // operator has something to go on.
        QTest::newRow("local file is not opened")
            << R"({"action": "open_settings", "url": "file:\/\/\/Applications/Run.app",
                   "steps": ["S"]})"
            << true << none << "S"
            << "open settings: not a System Settings or web link: file:///Applications/Run.app";
    }
    void openSettings() {
        QFETCH(QString, fix);
        QFETCH(bool, opens);
        Connected service;
        service.opens = opens;
        service.run(service.app.fixReadiness(reasonWith(fix.toUtf8().constData())));
        // Just the first link and the last log entry are compared; "none" here means that nothing
        // was opened or logged.
        QTEST(service.opened.isEmpty() ? none : service.opened.value(0).toString(), "opened");
        QTEST(service.app.message().value_or(none), "message");
        QTEST(service.rig.log.isEmpty() ? none : service.rig.log.last(), "logged");
        // Holds for every row: whether the link opened, failed, was refused or was absent, the
        // re-check is sent exactly once.
        QCOMPARE(service.service().count("POST /readiness"), 1);
        if (!opens) // the link the operator can copy from the message's details
            QCOMPARE(service.app.messageDetails(), service.opened.value(0).toString());
    }

    // Uses build() instead of started(), so the app has no connection. Fixes, the choice of a
    // board and dismissals must then do nothing at all: no link, no flag and no signal.
    void withoutAConnectionNothingIsSentOrShown() {
        Rig rig;
        AppState& app = rig.build();
        QList<QUrl> opened;
        rig.urlOpener = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        const ReadinessReason notice(json(R"({"code": "n1", "fix": {"action": "open_settings",
            "url": "https:\/\/example.org/n", "steps": ["Look"]}})"));
        QSignalSpy changes(&app, &AppState::changed);
        app.fixReadiness(notice);
        app.fixReadiness(reasonWith(R"({"action": "schedule"})"));
        app.chooseBoard("ql5");
        app.dismissNotice(notice);
        // Gives anything the four calls might have left pending the chance to run; without it the
        // checks below could pass just because they came too early.
        rig.clock.settle();
        QVERIFY(opened.isEmpty());
        QVERIFY(!app.scheduleFocusRequested());
        QCOMPARE(changes.size(), 0);

        // Opening the link and showing the first step still work, but the dismissal that normally
        // follows isn't sent, as the empty list of calls shows.
        app.openNotice(notice); // the link needs no service
        QCOMPARE(opened, QList<QUrl>{QUrl("https://example.org/n")});
        QCOMPARE(app.message(), QString("Look"));
        QVERIFY(rig.service().calls.isEmpty());
    }

    // An empty refusal means the call isn't refused. A reply that is merely not ok gives no
    // message, while a refused call gives the fixed sentence followed by the service's own words.
    void chooseBoard_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("message");
        QTest::newRow("ok") << json(R"({"ok": true})") << QString()
                            << "Connecting to the console you chose.";
        QTest::newRow("not ok") << json(R"({"ok": false})") << QString() << none;
        QTest::newRow("refused") << QJsonObject() << "No such console"
                                 << "Couldn't connect to that console. No such console";
    }
    void chooseBoard() {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, refusal);
        Connected service;
        // In the refused row both a reply and a refusal are set for this path, and the refusal is
        // the one that takes effect.
        service.service().replies["POST /console"] = reply;
        if (!refusal.isEmpty())
            service.service().refusals["POST /console"] = refusal;
        service.run(service.app.chooseBoard("ql5"));
        QTEST(service.app.message().value_or(none), "message");
        // The calls are the same for all three rows: the status is fetched twice after the
        // request, even when the choice was refused.
        QCOMPARE(service.service().calls, (QStringList{"POST /console {\"console\":\"ql5\"}",
                                                       "GET /status", "GET /status"}));
    }

    // A dismissal sends the notice's code and nothing else, then fetches the status, which brings
    // the notices up to date.
    void dismissNotice() {
        Connected service;
        const ReadinessReason notice(json(R"({"code": "fw", "text": "Old firmware"})"));
        service.run(service.app.dismissNotice(notice));
        QCOMPARE(service.service().calls,
                 (QStringList{"POST /notices/dismiss {\"code\":\"fw\"}", "GET /status"}));

        // A refused dismissal is written to the log and not shown to the operator. The status is
        // still fetched, so the screen follows what the service holds.
        service.service().refusals["POST /notices/dismiss"] = "gone";
        service.run(service.app.dismissNotice(notice));
        QCOMPARE(service.rig.log.last(), QString("dismiss notice: gone"));
        QVERIFY(!service.app.message());
        QCOMPARE(service.service().calls.last(), QString("GET /status"));
    }

    // Opening a notice also dismisses it. A blank link has nothing that can fail, so it doesn't
    // hold the dismissal back.
    void openNoticeOpensThenDismisses() {
        Connected service;
        const ReadinessReason notice(
            json(R"({"code": "net", "fix": {"url": "", "label": "Open Settings"}})"));
        service.run(service.app.openNotice(notice));
        QVERIFY(service.opened.isEmpty()); // an empty link opens nothing
        QCOMPARE(service.service().calls,
                 (QStringList{"POST /notices/dismiss {\"code\":\"net\"}", "GET /status"}));
    }

    // A notice stays until its link has taken the operator to the fix.
    void noticeWhoseLinkDoesNotOpenStays_data() {
        // Two ways to fail: the opener is asked and returns false, or the kind of link can't be
        // opened on this platform. In the second row opens is true, so the link alone decides.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("the opener fails") << "https://example.org/net" << false;
#ifndef Q_OS_MACOS
        QTest::newRow("settings pane off a Mac") << "x-apple.systempreferences:net" << true;
#endif
    }
    void noticeWhoseLinkDoesNotOpenStays() {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        Connected service;
        service.opens = opens;
        const ReadinessReason notice(
            QJsonObject{{"code", "net"}, {"fix", QJsonObject{{"url", link}}}});
        // opensHere() judges the link by its kind and doesn't try it: the web link is openable
        // here even though its opener will fail. The expression fits other platforms alone, which
        // is enough because the x-apple row isn't built on macOS.
        QCOMPARE(service.app.opensHere(link), !link.startsWith("x-apple"));
        service.run(service.app.openNotice(notice));
        QCOMPARE(service.service().count("POST /notices/dismiss"), 0);
    }

    // -- views --

    void viewsShowByState_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("banner");
        // Starts with a comma because doc() puts the opening brace and a first member before it.
        // The four rows thus differ in the state alone, and any difference in what is shown comes
        // from it.
        const char* rest = R"(, "headline": "Custom", "reasons": [{"code": "a", "text": "A"}],
            "notices": [{"code": "n", "text": "N"}], "listening": "Listens to USB"})";
        auto doc = [&](const QString& state) {
            return json(("{" + state + rest).toUtf8().constData());
        };
        QTest::newRow("armed with reasons") << doc(R"("state": "armed")") << false << false;
        QTest::newRow("not armed") << doc(R"("state": "not_armed")") << false << true;
        QTest::newRow("checking") << doc(R"("state": "checking")") << true << false;
        // The "x" member keeps the JSON valid while leaving the state out. The state is then
        // "unknown", which shows neither the banner nor the checking panel, although reasons are
        // present.
        QTest::newRow("state missing") << doc(R"("x": 0)") << false << false;
    }
    void viewsShowByState() {
        QFETCH(QJsonObject, doc);
        QFETCH(bool, checking);
        QFETCH(bool, banner);
        const Readiness readiness(doc);
        ReadinessChecking checkingView(readiness);
        ReadinessBanner bannerView(readiness, {}, {});
        ReadinessNotices notices(readiness, {}, {});
        ReadinessListening listening(readiness);
        // Whether a view shows is its own decision, made from the readiness it was given. The
        // notices and the listening line depend on their content and not on the state, so they
        // must show in every row.
        QCOMPARE(!checkingView.isHidden(), checking);
        QCOMPARE(!bannerView.isHidden(), banner);
        QVERIFY(!notices.isHidden());
        QVERIFY(!listening.isHidden());
        // The checking panel never shows the headline; the banner always does.
        QCOMPARE(control<QLabel>(&checkingView, "readiness-checking-text")->text(),
                 QString("Checking…"));
        QCOMPARE(control<QLabel>(&bannerView, "readiness-headline")->text(), QString("Custom"));
        QCOMPARE(control<QLabel>(&listening, "readiness-listening-text")->text(),
                 QString("Listens to USB"));
    }

    // The counterpart of the test above: with no notices and a blank listening text these views
    // hide themselves, leaving no empty frame on the page.
    void emptyListsAndListeningShowNothing() {
        const Readiness readiness(json(R"({"state": "armed", "notices": [], "listening": ""})"));
        ReadinessNotices notices(readiness, {}, {});
        ReadinessListening listening(readiness);
        QVERIFY(notices.isHidden());
        QVERIFY(listening.isHidden());
    }

    void bannerRowsAndFixButtons() {
        Connected service;
        service.service().replies["POST /wake/hardware"] = json(R"({"ok": true})");
        const Readiness readiness(json(R"({"state": "not_armed", "reasons": [
            {"code": "hardware_wake", "text": "This Mac may be asleep.",
             "fix": {"label": "Set wake times", "action": "hardware_wake"}},
            {"code": "plain", "text": "Plug in the board & check it."}]})"));
        // The callback drops the task that fixReadiness() returns, so the click doesn't wait for
        // it; settling the clock further down lets the fix finish before the results are read.
        ReadinessBanner banner(
            readiness, [&](const ReadinessReason& reason) { service.app.fixReadiness(reason); },
            {});
        QCOMPARE(control<QLabel>(&banner, "readiness-headline")->text(),
                 QString("Not armed for the next service"));
        // The ampersand must come through as sent, neither doubled nor dropped.
        QCOMPARE(control<QLabel>(&banner, "reason-plain")->text(),
                 QString("Plug in the board & check it."));
        QCOMPARE(control<QPushButton>(&banner, "fix-plain")->text(), QString("Fix"));
        auto* wake = control<QPushButton>(&banner, "fix-hardware_wake");
        QCOMPARE(wake->text(), QString("Set wake times"));
        // An action like this one calls back at once. Actions that need reading or choosing open a
        // dialog first, as later tests show.
        QTest::mouseClick(wake, Qt::LeftButton);
        service.rig.clock.settle();
        QCOMPARE(
            service.app.message(),
            QString("Wake times set — this %1 will wake before each service.").arg(computerWord()));
        QCOMPARE(service.service().count("POST /readiness"), 1);
    }

    // More reasons than any service gives stop at the cap, with a line counting the rest; the
    // same reasons again keep their rows.
    void bannerCapsItsReasons_data() {
        // The cap is 20 rows. At exactly 20 nothing is left out, so there is no line; 10000
        // reasons leave 10000 - 20 = 9980 to count.
        QTest::addColumn<int>("reasons");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("notShown");
        QTest::newRow("a few") << 3 << 3 << "";
        QTest::newRow("at the cap") << 20 << 20 << "";
        QTest::newRow("far over") << 10000 << 20 << "9980 more not shown";
    }
    void bannerCapsItsReasons() {
        QFETCH(int, reasons);
        QJsonArray list;
        // Each reason gets its own code, r0, r1 and so on, because the code becomes part of the
        // row's object names.
        for (int i = 0; i < reasons; ++i)
            list.append(QJsonObject{{"code", QString("r%1").arg(i)}, {"text", "Check it."}});
        const Readiness readiness(QJsonObject{{"state", "not_armed"}, {"reasons", list}});
        ReadinessBanner banner(readiness, {}, {});
        const auto rows = banner.findChildren<ReadinessReasonRow*>();
        QTEST(int(rows.size()), "rows");
        QFETCH(QString, notShown);
        auto* line = control<QLabel>(&banner, "readiness-not-shown");
        // isVisibleTo() asks whether the line would show if the banner did, so the check works
        // without putting a window on the screen. The line exists even when it isn't needed and is
        // then just hidden.
        QCOMPARE(line->isVisibleTo(&banner), !notShown.isEmpty());
        if (!notShown.isEmpty())
            QCOMPARE(line->text(), notShown);
        banner.setReadiness(readiness);
        // Compares pointers, not contents: the same row widgets must still be there, in the same
        // order. Rows built anew with equal text would fail.
        QCOMPARE(banner.findChildren<ReadinessReasonRow*>(), rows);
    }

    // So do the notices, whatever the state: a huge list shows the cap and a count of the rest.
    void noticesAreCapped_data() {
        // Same cap as for reasons: 100000 - 20 = 99980 are counted instead of shown. Building a
        // panel for every one of them would stall the window.
        QTest::addColumn<int>("notices");
        QTest::addColumn<int>("panels");
        QTest::addColumn<QString>("notShown");
        QTest::newRow("a few") << 3 << 3 << "";
        QTest::newRow("at the cap") << 20 << 20 << "";
        QTest::newRow("far over") << 100000 << 20 << "99980 more not shown";
    }
    void noticesAreCapped() {
        QFETCH(int, notices);
        QJsonArray list;
        for (int i = 0; i < notices; ++i)
            list.append(QJsonObject{{"code", QString("n%1").arg(i)}, {"text", "Check it."}});
        // The state is "armed" because notices are shown whatever the state, so the cap must hold
        // there too.
        const Readiness readiness(QJsonObject{{"state", "armed"}, {"notices", list}});
        ReadinessNotices view(readiness, {}, {});
        const auto panels = view.findChildren<ReadinessNoticePanel*>();
        QTEST(int(panels.size()), "panels");
        QFETCH(QString, notShown);
        auto* line = control<QLabel>(&view, "readiness-notices-not-shown");
        QCOMPARE(line->isVisibleTo(&view), !notShown.isEmpty());
        if (!notShown.isEmpty())
            QCOMPARE(line->text(), notShown);
        view.setReadiness(readiness);
        QCOMPARE(view.findChildren<ReadinessNoticePanel*>(), panels);
    }

    // A fix made of steps opens a dialog first, and the service hears of it when the operator asks
    // for another check. One reason has its own steps; the other has no fix and relies on the
    // defaults.
    void stepsDialog() {
        Connected service;
        const Readiness readiness(json(R"({"state": "not_armed", "reasons": [
            {"code": "usb", "text": "The audio of the board is not on this Mac."},
            {"code": "cable", "text": "T", "fix": {"label": "How to", "steps": ["Plug in", 2]}}]})"));
        ReadinessBanner banner(
            readiness, [&](const ReadinessReason& reason) { service.app.fixReadiness(reason); },
            {});

        QTest::mouseClick(control<QPushButton>(&banner, "fix-cable"), Qt::LeftButton);
        // The dialog may appear a little after the click, so this polls for it instead of
        // expecting it at once.
        QTRY_VERIFY(openDialog("steps-cable"));
        QDialog* dialog = openDialog("steps-cable");
        QCOMPARE(dialog->windowTitle(), QString("How to"));
        // Steps are numbered from 1 and put on separate lines. The second reads "2. 2" because the
        // step itself is the number 2.
        QCOMPARE(control<QLabel>(dialog, "steps-text")->text(), QString("1. Plug in\n2. 2"));
        QTest::mouseClick(control<QPushButton>(dialog, "steps-close"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog("steps-cable"));
        // Delivers whatever closing the dialog may have queued, so the check that nothing was
        // called doesn't come too early.
        QCoreApplication::processEvents();
        QVERIFY(service.service().calls.isEmpty());

        // Without a fix the title is the default label, and the reason's text becomes step 1.
        QTest::mouseClick(control<QPushButton>(&banner, "fix-usb"), Qt::LeftButton);
        QTRY_VERIFY(openDialog("steps-usb"));
        dialog = openDialog("steps-usb");
        QCOMPARE(dialog->windowTitle(), QString("Fix"));
        QCOMPARE(control<QLabel>(dialog, "steps-text")->text(),
                 QString("1. The audio of the board is not on this Mac."));
        // This button runs the callback, and fixReadiness() with the default "steps" action just
        // re-checks. The list was empty until now, so the two calls are all due to this click.
        QTest::mouseClick(control<QPushButton>(dialog, "steps-check-again"), Qt::LeftButton);
        QTRY_COMPARE(service.service().calls, (QStringList{"POST /readiness", "GET /status"}));
    }

    void chooseBoardDialog() {
        QStringList chosen;
        // The second choice has a blank label, so its button shows the console. The third has a
        // blank console and is dropped, since there would be nothing to connect to.
        const Readiness readiness(json(R"({"state": "not_armed", "reasons": [
            {"code": "console", "text": "Cannot reach the console.",
             "fix": {"label": "Choose a board", "action": "choose_board", "choices": [
                {"console": "ql5", "label": "QL5 · 10.0.0.5"}, {"console": "tf1", "label": ""},
                {"console": "", "label": "Nobody"}]}}]})"));
        ReadinessBanner banner(readiness, {}, [&](const QString& console) { chosen << console; });

        // Returns null when the dialog doesn't open and leaves the check to the caller: QVERIFY
        // leaves its function with a bare return, which a lambda returning a pointer can't use.
        auto choose = [&]() -> QDialog* {
            QTest::mouseClick(control<QPushButton>(&banner, "fix-console"), Qt::LeftButton);
            if (!QTest::qWaitFor([] { return openDialog("choose-board"); }))
                return nullptr;
            return openDialog("choose-board");
        };
        QDialog* dialog = choose();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Choose a board"));
        QCOMPARE(control<QPushButton>(dialog, "board-ql5")->text(), QString("QL5 · 10.0.0.5"));
        QCOMPARE(control<QPushButton>(dialog, "board-tf1")->text(), QString("tf1"));
        QCOMPARE(dialog->findChildren<QPushButton*>().size(), 3); // two boards and Cancel
        // Cancel must close the dialog without reporting a choice; queued events are delivered
        // before the list is checked.
        QTest::mouseClick(control<QPushButton>(dialog, "choose-board-cancel"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog("choose-board"));
        QCoreApplication::processEvents();
        QVERIFY(chosen.isEmpty());

        dialog = choose();
        QVERIFY(dialog);
        QTest::mouseClick(control<QPushButton>(dialog, "board-tf1"), Qt::LeftButton);
        // The callback receives the console and not the label. Just "tf1" is in the list, so the
        // cancelled round left nothing behind.
        QTRY_COMPARE(chosen, QStringList{"tf1"});
    }

    void aLongChoiceOfBoardsIsCapped_data() {
        QTest::addColumn<int>("boards");
        // The dialog has the same cap of 20, and Cancel comes on top, so both rows expect 20 + 1 =
        // 21 buttons.
        QTest::addColumn<int>("buttons"); // with Cancel
        QTest::addColumn<QString>("notShown");
        QTest::newRow("at the cap") << 20 << 21 << "";
        QTest::newRow("far over") << 10000 << 21 << "9980 more not shown";
    }
    void aLongChoiceOfBoardsIsCapped() {
        QFETCH(int, boards);
        QList<BoardChoice> choices;
        for (int i = 0; i < boards; ++i)
            choices << BoardChoice{QString("c%1").arg(i), QString("Board %1").arg(i)};
        ChooseBoardDialog dialog("Choose a board", choices);
        QTEST(int(dialog.findChildren<QPushButton*>().size()), "buttons");
        QFETCH(QString, notShown);
        // Looked up with findChild because the label may be missing: unlike the banner, which
        // keeps a hidden line, this dialog creates one when boards are left out and has none
        // otherwise.
        auto* line = dialog.findChild<QLabel*>("choose-board-not-shown");
        QCOMPARE(line != nullptr, !notShown.isEmpty());
        if (line)
            QCOMPARE(line->text(), notShown);
    }

    void noticesOpenAndDismiss() {
        QStringList opened, dismissed;
        // The two notices differ in their url: an empty one counts as a link and gets an open
        // button, a null one is no link and gets none.
        const Readiness readiness(json(R"({"state": "armed", "notices": [
            {"code": "net", "text": "Check the local network.",
             "fix": {"label": "Open Settings", "url": ""}},
            {"code": "fw", "text": "Old firmware.", "fix": {"url": null}}]})"));
        ReadinessNotices notices(
            readiness, [&](const ReadinessReason& r) { opened << r.code(); },
            [&](const ReadinessReason& r) { dismissed << r.code(); });
        control<QWidget>(&notices, "notice-net");
        QVERIFY(!control<QPushButton>(&notices, "notice-open-net")->isHidden());
        QCOMPARE(control<QPushButton>(&notices, "notice-open-net")->text(),
                 QString("Open Settings"));
        // The button exists in both panels and is hidden where there is no link.
        QVERIFY(control<QPushButton>(&notices, "notice-open-fw")->isHidden());
        auto* dismiss = control<QToolButton>(&notices, "notice-dismiss-fw");
        QCOMPARE(dismiss->toolTip(), QString("Dismiss"));
        QTest::mouseClick(control<QPushButton>(&notices, "notice-open-net"), Qt::LeftButton);
        QTest::mouseClick(dismiss, Qt::LeftButton);
        // Each click must reach its own callback with the code of its own notice, and must not
        // trigger the other one.
        QCOMPARE(opened, QStringList{"net"});
        QCOMPARE(dismissed, QStringList{"fw"});
    }

    // Where the link cannot be opened here the steps show in a dialog; nothing is called.
    void unopenableLinkShowsTheSteps() {
        QStringList called;
        // The reason has two steps of its own; the notice has none, so its text becomes the one
        // step in its dialog.
        const Readiness readiness(json(R"({"state": "not_armed", "reasons": [
            {"code": "mic", "text": "Allow the microphone.", "fix": {"label": "Allow",
             "action": "open_settings", "url": "x-apple.systempreferences:mic",
             "steps": ["Open Settings", "Turn on Tessil"]}}],
            "notices": [{"code": "net", "text": "Allow the local network.",
             "fix": {"label": "Open Settings", "url": "x-apple.systempreferences:net"}}]})"));
        ReadinessBanner banner(readiness,
                               [&](const ReadinessReason& r) { called << "fix " + r.code(); }, {});
        ReadinessNotices notices(
            readiness, [&](const ReadinessReason& r) { called << "open " + r.code(); },
            [&](const ReadinessReason& r) { called << "dismiss " + r.code(); });
        // Rejects every link, so the test takes the same path on every platform, including macOS,
        // where these links could be opened.
        const LinkCheck nowhere = [](const QString&) { return false; };
        banner.setLinkCheck(nowhere);
        notices.setLinkCheck(nowhere);

        // With the link rejected, the click opens the steps dialog in place of the open callback,
        // so the notice isn't dismissed either.
        QTest::mouseClick(control<QPushButton>(&notices, "notice-open-net"), Qt::LeftButton);
        QTRY_VERIFY(openDialog("steps-net"));
        QDialog* dialog = openDialog("steps-net");
        QCOMPARE(control<QLabel>(dialog, "steps-text")->text(),
                 QString("1. Allow the local network."));
        QVERIFY(!dialog->findChild<QPushButton*>("steps-check-again")); // a notice has none
        QTest::mouseClick(control<QPushButton>(dialog, "steps-close"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog("steps-net"));

        QTest::mouseClick(control<QPushButton>(&banner, "fix-mic"), Qt::LeftButton);
        QTRY_VERIFY(openDialog("steps-mic"));
        dialog = openDialog("steps-mic");
        QCOMPARE(control<QLabel>(dialog, "steps-text")->text(),
                 QString("1. Open Settings\n2. Turn on Tessil"));
        // Checked after both dialogs have opened and one has closed: none of the three callbacks
        // may have run up to here.
        QVERIFY(called.isEmpty());
        QTest::mouseClick(control<QPushButton>(dialog, "steps-check-again"), Qt::LeftButton);
        QTRY_COMPARE(called, QStringList{"fix mic"}); // the check, which opens nothing here
    }

    // The glyphs are icons as high as the line of text beside them.
    void iconsAreOneLineHigh_data() {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("banner") << "icon-warning"
                                << "readiness-headline";
        QTest::newRow("checking") << "icon-checking"
                                  << "readiness-checking-text";
        QTest::newRow("notice") << "icon-info"
                                << "notice-text";
        QTest::newRow("listening") << "icon-listening"
                                   << "readiness-listening-text";
    }
    void iconsAreOneLineHigh() {
        QFETCH(QString, icon);
        QFETCH(QString, text);
        const char* doc = R"({"state": "not_armed", "headline": "Not ready",
            "notices": [{"code": "n", "text": "N"}], "listening": "Listens to USB"})";
        // The layout gives the views added below to this page as children, so they are deleted
        // with it although they are created with new.
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->addWidget(new ReadinessBanner(Readiness(json(doc)), {}, {}));
        // Needs a document of its own, as this panel shows in the "checking" state while the
        // banner needs "not_armed".
        column->addWidget(new ReadinessChecking(Readiness(json(R"({"state": "checking"})"))));
        column->addWidget(new ReadinessNotices(Readiness(json(doc)), {}, {}));
        column->addWidget(new ReadinessListening(Readiness(json(doc))));
        // Sizes are reliable once the page has been shown and the layout has run, hence the pass
        // through the event loop.
        page.show();
        QCoreApplication::processEvents();
        auto* glyph = control<QWidget>(&page, icon);
        auto* line = control<QLabel>(&page, text);
        // Measured with the font of the label beside the icon and not the application's font, so a
        // headline in a larger font needs a larger icon. The icon must also be square.
        const int height = QFontMetrics(line->font()).height();
        QCOMPARE(glyph->height(), height);
        QCOMPARE(glyph->width(), height);
    }

    void samePollKeepsEveryWidget() {
        const char* doc = R"({"state": "not_armed", "headline": "Not yet",
            "reasons": [{"code": "a", "text": "A"}, {"code": "b", "text": "B"}],
            "notices": [{"code": "n", "text": "N", "fix": {"url": "https:\/\/example.org"}}],
            "listening": "Listens to USB"})";
        ReadinessBanner banner(Readiness(json(doc)), {}, {});
        ReadinessNotices notices(Readiness(json(doc)), {}, {});
        // The complete lists of child widgets are kept as pointers, so a single widget replaced,
        // added or moved by the next update shows up as a difference.
        const QList<QWidget*> bannerWidgets = banner.findChildren<QWidget*>();
        const QList<QWidget*> noticeWidgets = notices.findChildren<QWidget*>();
        // icon, headline, each row with its text and button, and the line under a long list
        QCOMPARE(bannerWidgets.size(), 9);
        // The document is parsed again, so the views get equal content in a new object, as a
        // repeated poll would give them.
        banner.setReadiness(Readiness(json(doc)));
        notices.setReadiness(Readiness(json(doc)));
        // Widgets dropped with deleteLater() stay children until their deletion event arrives.
        // Sending those events now makes sure that the lists compared below are final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(banner.findChildren<QWidget*>(), bannerWidgets);
        QCOMPARE(notices.findChildren<QWidget*>(), noticeWidgets);
    }

    void changedPollUpdatesRowsInPlace() {
        QStringList fixed;
        ReadinessBanner banner(Readiness(json(R"({"state": "not_armed", "reasons": [
            {"code": "a", "text": "A"}, {"code": "b", "text": "B"}]})")),
                               [&](const ReadinessReason& r) { fixed << r.fix().action(); }, {});
        // QPointer turns null when its widget is deleted, so the test can tell a reused widget
        // from a removed one without touching freed memory.
        QPointer<QLabel> first = control<QLabel>(&banner, "reason-a");
        QPointer<QPushButton> second = control<QPushButton>(&banner, "fix-b");

        // Two reasons become one with another code. The first row is reused for "c" and the second
        // is no longer needed.
        banner.setReadiness(Readiness(json(R"({"state": "not_armed", "reasons": [
            {"code": "c", "text": "C", "fix": {"label": "Do", "action": "schedule"}}]})")));
        // The label found under the new name is the same object as before: rows are matched by
        // position, and their object names change with the code. Code that looks a row up by name
        // must do so again after an update.
        QCOMPARE(control<QLabel>(&banner, "reason-c"), first.data());
        QCOMPARE(first->text(), QString("C"));
        QVERIFY(!banner.findChild<QLabel*>("reason-a"));
        // The surplus row may still wait for its deletion event, so this is sent before the
        // pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second); // the row no longer sent is gone
        QTest::mouseClick(control<QPushButton>(&banner, "fix-c"), Qt::LeftButton);
        QCOMPARE(fixed, QStringList{"schedule"}); // the button acts on the newest reason

        // An update can also change the state: once armed, the banner hides itself without being
        // built again.
        banner.setReadiness(Readiness(json(R"({"state": "armed"})")));
        QVERIFY(banner.isHidden());
    }
};

// Creates the application object that widgets need and runs the class. The moc output is included
// below because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestReadiness)
#include "test_readiness.moc"
