/*
 * Checks how the update controller chooses a feed channel, keeps the native updater quiet or not,
 * and installs a ready update when the service's status permits it or the operator asks. Most
 * controller tests take one path: an UpdateRig gets a status document, running() starts app and
 * controller on it, poll() swaps the document and moves virtual time, and FakeUpdater's record of
 * calls is compared. Events go the other way, from the updater's handler into the controller. The
 * remaining tests drive the gate, SparkleUpdater and the quiet relaunch mark without a controller.
 */
#include "support/app_rig.h"
#include "support/fake_channel.h"
#include "update/quiet_relaunch.h"
#include "update/sparkle_updater.h"
#include "update/update_controller.h"
#include "update/update_gate.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// The gate is asked about this fixed moment and the window starts are offsets from it, so the
// results do not depend on the computer's clock or time zone.
const QDateTime gateNow(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
const QString markKey = "update_quiet_relaunch_at";
const QString feed = "https://updates.example.org/appcast.xml";

QJsonObject withSchedule(QJsonObject schedule) {
    return {{"state", "ready"}, {"schedule", schedule}};
}
// The start is written as UTC text: 3540 seconds gives 2026-03-01T10:59:00Z.
QJsonObject nextWindowIn(qint64 seconds) {
    return withSchedule({{"next_window_start", gateNow.addSecs(seconds).toString(Qt::ISODate)}});
}
// These three documents give the gate one reason to hold at most, so a test that swaps one for
// another changes a single decision.
const QJsonObject listening{{"state", "ready"}, {"capture", QJsonObject{{"active", true}}}};
const QJsonObject controlMode{{"state", "ready"}, {"arming", QJsonObject{{"mode", "APPLY"}}}};
const QJsonObject idle{{"state", "ready"}};

// The native framework in memory: records what it was asked and answers as told.
class FakeUpdater : public NativeUpdater {
public:
    bool enabled = true;
    std::optional<bool> installAnswer = true; // none: the install call fails
    bool quietFails = false;
    QStringList calls; // "start test|", "setQuiet true", "installNow", "checkNow"
    std::function<void()> onInstall;
    EventHandler handler;

    // Recorded as channel and feed around a bar. The normal channel is an empty text and so is a
    // feed that was not given, so "start |" means the normal channel with nothing forced.
    QCoro::Task<bool> start(QString channel, QString feedUrl) override {
        calls << QString("start %1|%2").arg(channel, feedUrl);
        co_return bool(enabled);
    }
    QCoro::Task<> checkNow() override {
        calls << "checkNow";
        co_return;
    }
    // The call is recorded before anything can throw, so a failed install is counted too.
    // onInstall runs inside the call, which lets a test look at the app at the very moment the
    // framework is asked.
    QCoro::Task<bool> installNow() override {
        calls << "installNow";
        if (onInstall)
            onInstall();
        if (!installAnswer)
            throw TextError("install failed");
        co_return bool(*installAnswer);
    }
    // Recorded before the failure, so quiets() also shows the attempts that threw.
    QCoro::Task<> setQuiet(bool quiet) override {
        calls << QString("setQuiet %1").arg(quiet ? "true" : "false");
        if (quietFails)
            throw TextError("no answer");
        co_return;
    }
    void setEventHandler(EventHandler h) override { handler = std::move(h); }

    // Runs the handler directly, so the controller must have set one first. What the controller
    // does without waiting is visible on return; tests that expect an install settle the clock
    // afterwards.
    void send(const QString& type, std::optional<QString> version = std::nullopt) {
        handler({type, std::move(version), std::nullopt});
    }
    QStringList quiets() const { return calls.filter("setQuiet"); }
};

// An AppState on virtual time, an updater and the controller between them.
struct UpdateRig : Rig {
    // Members of the derived struct are destroyed before those of its base, so the controller goes
    // before the app and the clock it works on.
    std::unique_ptr<UpdateController> controller;
    QStringList updateLog;
    QStringList debug;

    UpdateController& make(NativeUpdater& updater) {
        // An app built here is not initialised, so a test can choose when the service first
        // answers by calling app->init() itself.
        if (!app)
            build();
        UpdateSetup setup;
        setup.clock = &clock;
        setup.preferences = prefs;
        setup.log = [this](const QString& line) { updateLog << line; };
        setup.debug = [this](const QString& line) { debug << line; };
        // The setup takes the environment here, so a test has to insert its forced feed before
        // calling make() or running().
        setup.environment = environment;
        controller = std::make_unique<UpdateController>(*app, updater, setup);
        return *controller;
    }
    // The service is up with `status`, the updater started on it.
    UpdateController& running(NativeUpdater& updater, QJsonObject status = idle) {
        // The document has to be in place before started(), because the first status decides both
        // the update channel and the first gate decision. The settle() at the end lets init() get
        // as far as the updater's start.
        worker->nextClient->statusDoc = status;
        started();
        make(updater).init();
        clock.settle();
        return *controller;
    }
    // Two seconds is one polling period, so one call lets a connected app read the new document
    // once.
    void poll(QJsonObject status) {
        worker->nextClient->statusDoc = std::move(status);
        clock.advance(2s);
    }
};
} // namespace

// Qt Test runs all slots on one object. It has no fields, and each test builds its own rig and
// fakes, so no state passes from one test to the next.
class TestUpdates : public QObject {
    Q_OBJECT
private slots:
    // Rows in which several states hold at once pin the order of the reasons: a service window is
    // named before listening, and listening before Control Mode. Changing the order in the gate
    // changes the text these rows expect.
    void gateDecides_data() {
        // A missing status needs a column of its own, since a QJsonObject can be empty but not
        // absent, and an absent status holds the update while a status without these sections
        // allows it.
        QTest::addColumn<bool>("hasStatus");
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<QString>("decision");
        const QJsonObject everything{{"schedule", QJsonObject{{"in_window", true}}},
                                     {"capture", QJsonObject{{"active", true}}},
                                     {"arming", QJsonObject{{"mode", "APPLY"}}}};
        QTest::newRow("no status") << false << QJsonObject() << "held: noStatus";
        QTest::newRow("nothing going on") << true << idle << "allowed";
        QTest::newRow("in a window, not listening, Safe Mode")
            << true
            << QJsonObject{{"schedule", QJsonObject{{"in_window", true}}},
                           {"arming", QJsonObject{{"mode", "ADVISORY"}}}}
            << "held: inServiceWindow";
        QTest::newRow("the window comes first") << true << everything << "held: inServiceWindow";
        // The flag counts only as a JSON boolean; the text "true" is treated as if it were not
        // there.
        QTest::newRow("in_window as text is no window")
            << true << withSchedule({{"in_window", "true"}}) << "allowed";
        QTest::newRow("listening") << true << listening << "held: listening";
        QTest::newRow("listening before Control Mode")
            << true
            << QJsonObject{{"capture", QJsonObject{{"active", true}}},
                           {"arming", QJsonObject{{"mode", "APPLY"}}}}
            << "held: listening";
        QTest::newRow("Control Mode") << true << controlMode << "held: controlMode";
        // The rows fix the edges of the hold at more than 0 and less than 3600 seconds ahead. 3540
        // and 1800 seconds hold; 3600, 3660, 0 and -60 do not. A window that has already begun is
        // held through in_window instead, not through its start time.
        QTest::newRow("window in 59 minutes")
            << true << nextWindowIn(59 * 60) << "held: serviceSoon";
        QTest::newRow("window in 61 minutes") << true << nextWindowIn(61 * 60) << "allowed";
        QTest::newRow("window exactly an hour ahead") << true << nextWindowIn(3600) << "allowed";
        QTest::newRow("window starting now") << true << nextWindowIn(0) << "allowed";
        QTest::newRow("window past") << true << nextWindowIn(-60) << "allowed";
        // The text reads 12:30 with an offset of +02:00, which is 10:30 UTC and so 30 minutes
        // ahead. If the offset were dropped, the start would look two and a half hours away and
        // the update would be allowed.
        QTest::newRow("window in another zone, 30 minutes ahead")
            << true
            << withSchedule({{"next_window_start",
                              gateNow.addSecs(1800).toOffsetFromUtc(7200).toString(Qt::ISODate)}})
            << "held: serviceSoon";
        // A start that cannot be read as a time counts as no start, so a malformed field does not
        // hold updates back. The next row says the same of a start that is not text.
        QTest::newRow("unreadable start")
            << true << withSchedule({{"next_window_start", "soon"}}) << "allowed";
        QTest::newRow("start as a number")
            << true << withSchedule({{"next_window_start", 1772360000}}) << "allowed";
    }
    void gateDecides() {
        QFETCH(bool, hasStatus);
        QFETCH(QJsonObject, status);
        QFETCH(QString, decision);
        // The optional carries the difference between no status and a status with nothing in it to
        // the gate.
        const auto seen = hasStatus ? std::optional(TessilStatus(status)) : std::nullopt;
        QCOMPARE(UpdateGate().decide(seen, gateNow).text(), decision);
    }

    // Quitting before the service ever answered leaves no wait behind (the leak check sees one).
    void controllerGoneWhileWaitingForTheFirstStatus() {
        UpdateRig rig;
        FakeUpdater updater;
        rig.make(updater).init();
        rig.clock.advance(5s);
        rig.controller.reset();
        // The wait for a first status ends after 20 s. The controller went at 5 s and the clock
        // now reaches 35 s, so a wait that outlived it would have run out by now and left a start
        // or a log line behind.
        rig.clock.advance(30s);
        QVERIFY(updater.calls.isEmpty());
        QVERIFY(rig.updateLog.isEmpty());
    }

    // Each row gives the moment the service answers and the moment the updater has to start. The
    // expected log line tells which of the three ways was taken: the channel from the status, the
    // normal feed after the time limit, or the forced feed.
    void channelComesFromTheFirstStatus_data() {
        QTest::addColumn<QString>("feedUrl");
        QTest::addColumn<int>("statusAfterS"); // -1: the service never answers
        QTest::addColumn<QString>("updateChannel");
        QTest::addColumn<int>("startAfterS");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("test channel") << "" << 0 << "test" << 0 << "start test|"
                                      << "updater: update channel test";
        // Only the value "test" selects the test channel. Any other text falls back to the normal
        // one and is passed on as an empty channel, not as "beta".
        QTest::newRow("any other value is the normal channel")
            << "" << 0 << "beta" << 0 << "start |"
            << "updater: update channel normal";
        QTest::newRow("status comes later") << "" << 5 << "test" << 5 << "start test|"
                                            << "updater: update channel test";
        QTest::newRow("no status in 20 s")
            << "" << -1 << "test" << 20 << "start |"
            << "updater: no Tessil status after 20 s — starting on the normal update feed; a "
               "test channel set on this computer applies after the next launch";
        // The service never answers in this row, yet the start comes at once. The prepared status
        // asks for the test channel, but the channel passed along with a forced feed is empty.
        QTest::newRow("forced feed waits for nothing")
            << feed << -1 << "test" << 0 << "start |" + feed
            << "updater: feed from VQTESSIL_APPCAST_URL (" + feed + ")";
    }
    void channelComesFromTheFirstStatus() {
        QFETCH(QString, feedUrl);
        QFETCH(int, statusAfterS);
        QFETCH(QString, updateChannel);
        QFETCH(int, startAfterS);
        QFETCH(QString, start);
        QFETCH(QString, logLine);
        UpdateRig rig;
        if (!feedUrl.isEmpty())
            rig.environment.insert("VQTESSIL_APPCAST_URL", feedUrl);
        // Prepared in every row, but nothing reads it until app->init() runs, so with -1 the app
        // never sees it.
        rig.pending->nextClient->statusDoc = {{"state", "ready"},
                                              {"update_channel", updateChannel}};
        FakeUpdater updater;
        UpdateController& controller = rig.make(updater);
        // Connected before init(), so that a signal sent during the start is not missed.
        QSignalSpy changes(&controller, &UpdateController::changed);
        if (statusAfterS == 0)
            rig.app->init();
        controller.init();
        // Stops one second short of the expected start to show that nothing was started early. For
        // the row with 5 this is 4 s, then the service comes up and one more second follows; for
        // the row with 20 it is 19 s plus 1 s. With 0 the clock does not move.
        rig.clock.advance(std::chrono::seconds(std::max(0, startAfterS - 1)));
        if (startAfterS > 0)
            QVERIFY(updater.calls.isEmpty());
        if (statusAfterS > 0)
            rig.app->init();
        rig.clock.advance(std::chrono::seconds(startAfterS > 0 ? 1 : 0));
        QCOMPARE(updater.calls.value(0), start);
        QCOMPARE(rig.updateLog, QStringList{logLine});
        QVERIFY(controller.started());
        QVERIFY(!changes.isEmpty());
    }

    void changedChannelIsLoggedOnceAndKeptUntilRelaunch() {
        UpdateRig rig;
        FakeUpdater updater;
        UpdateController& controller = rig.running(updater);
        // The setting goes to test, back to normal and to test again. A warning for each change
        // would show up twice in the log, so the single line proves that it is given once per run.
        rig.poll({{"state", "ready"}, {"update_channel", "test"}});
        rig.poll({{"state", "ready"}});
        rig.poll({{"state", "ready"}, {"update_channel", "test"}});
        QCOMPARE(rig.updateLog,
                 QStringList({"updater: update channel normal",
                              "updater: update channel is now test but the updater reads the "
                              "normal feed until Tessil is relaunched"}));
        QCOMPARE(updater.calls.filter("start").size(), 1);
        QCOMPARE(controller.channelInUse(), QString());
    }

    void forcedFeedNeverWarnsOfTheChannel() {
        UpdateRig rig;
        // A forced feed is read whatever the channel setting says, so a changed setting is no
        // reason to warn of a relaunch.
        rig.environment.insert("VQTESSIL_APPCAST_URL", feed);
        FakeUpdater updater;
        rig.running(updater);
        rig.poll({{"state", "ready"}, {"update_channel", "test"}});
        QCOMPARE(rig.updateLog.filter("is now").size(), 0);
    }

    void quietFollowsTheDecisionChanges() {
        UpdateRig rig;
        rig.environment.insert("VQTESSIL_APPCAST_URL", feed); // starts before any status
        FakeUpdater updater;
        UpdateController& controller = rig.make(updater);
        controller.init();
        rig.clock.settle();
        QCOMPARE(controller.decision().text(), QString("held: noStatus"));
        QCOMPARE(updater.quiets(), QStringList{"setQuiet true"});
        // The first status lifts the hold and gives one "setQuiet false". The second idle poll
        // leaves the decision as it was and must not add another call.
        rig.worker->nextClient->statusDoc = idle;
        rig.app->init();
        rig.clock.settle();
        rig.poll(idle);
        QCOMPARE(updater.quiets(), QStringList({"setQuiet true", "setQuiet false"}));
        updater.quietFails = true;
        // The first poll changes the decision and its call fails; the second finds the same
        // decision and does not try again. A failure is therefore not repeated, and the next real
        // change still gets through.
        rig.poll(listening);
        rig.poll(listening);
        updater.quietFails = false;
        rig.poll(idle);
        QCOMPARE(updater.quiets(), QStringList({"setQuiet true", "setQuiet false", "setQuiet true",
                                                "setQuiet false"}));
    }

    void readyUpdateWaitsForTheGateThenInstallsQuietly() {
        UpdateRig rig;
        FakeUpdater updater;
        UpdateController& controller = rig.running(updater, listening);
        // Kept by the test because the app drops its client during the install, and the counts of
        // this client are needed afterwards.
        std::shared_ptr<FakeWorkerClient> service = rig.worker->nextClient;
        updater.send("found", "2.0.0");
        // This event carries no version, so the one announced by "found" has to be remembered.
        updater.send("ready");
        QCOMPARE(controller.readyVersion(), QString("2.0.0"));
        rig.poll(listening);
        QVERIFY(!updater.calls.contains("installNow"));
        QVERIFY(!rig.prefs->values.contains(markKey));

        // A failing QVERIFY inside the lambda returns from the lambda only. The flag, set on its
        // last line, shows that the callback ran and got through all its checks.
        bool checked = false;
        updater.onInstall = [&] {
            // By the time the framework is asked, the service is stopped for good.
            QVERIFY(controller.installing());
            QVERIFY(rig.app->supervisor().stopped());
            QCOMPARE(service->count("POST /quit"), 1);
            QCOMPARE(rig.worker->disposedWith.size(), 1);
            QVERIFY(!rig.app->client());
            // Both stamps have to be stored before the framework is asked, since the process may
            // be replaced without getting another turn. Virtual time stands still during the call,
            // so they can be compared exactly.
            QCOMPARE(rig.prefs->values.value("updated_at_ms").toLongLong(),
                     rig.clock.now().toMSecsSinceEpoch());
            QCOMPARE(rig.prefs->values.value(markKey).toString(),
                     rig.clock.now().toUTC().toString(Qt::ISODateWithMs));
            checked = true;
        };
        rig.poll(idle);
        QVERIFY(checked);
        QCOMPARE(updater.calls.filter("installNow").size(), 1);

        // Nothing more happens while the framework replaces the application.
        const qsizetype calls = updater.calls.size();
        const int polls = service->count("GET /status");
        updater.send("ready", "2.0.1");
        controller.operatorUpdate();
        rig.clock.advance(10s);
        QCOMPARE(updater.calls.size(), calls);
        QVERIFY(controller.installing());
        QCOMPARE(service->count("GET /status"), polls);
        QCOMPARE(rig.worker->connects, 1);
    }

    // An answer of false and a thrown error must end the same way: the install is given up and the
    // service is brought back.
    void refusedInstallBringsTheServiceBack_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("refused") << false;
        QTest::newRow("failed") << true;
    }
    void refusedInstallBringsTheServiceBack() {
        QFETCH(bool, fails);
        UpdateRig rig;
        FakeUpdater updater;
        // An optional holding false is a refusal; an empty one makes the fake throw.
        updater.installAnswer = fails ? std::nullopt : std::optional(false);
        UpdateController& controller = rig.running(updater);
        updater.send("ready", "2.0.0");
        rig.clock.settle();
        QCOMPARE(updater.calls.filter("installNow").size(), 1);
        QVERIFY(!controller.installing());
        // The ready update is dropped along with the attempt. If it were kept, the next poll with
        // an open gate would ask for the install again, and the service would be stopped once
        // more.
        QVERIFY(!controller.updateReady());
        // Nothing was updated: neither this run nor the next start says so, or starts hidden.
        QVERIFY(!rig.app->justUpdated());
        // In an accepted install both keys are already stored when the framework is asked, so a
        // refused one has to take them back.
        QVERIFY(!rig.prefs->values.contains("updated_at_ms"));
        QVERIFY(!rig.prefs->values.contains(markKey));
        // One connection from the start and one after the refusal.
        QCOMPARE(rig.worker->connects, 2);
        QVERIFY(!rig.app->supervisor().stopped());
        const int polls = rig.service().count("GET /status");
        // One period brings exactly one request: polling has resumed, and only one poll loop is
        // running.
        rig.clock.advance(2s);
        QCOMPARE(rig.service().count("GET /status"), polls + 1);
        QCOMPARE(updater.calls.filter("installNow").size(), 1);
    }

    // The status is listening throughout, so the gate is closed and whatever gets installed is the
    // operator's doing. Without a ready update the same request turns into a check.
    void operatorChecksOrInstallsAtOnce() {
        UpdateRig rig;
        FakeUpdater updater;
        UpdateController& controller = rig.running(updater, listening);
        controller.operatorUpdate();
        QCOMPARE(updater.calls.filter("checkNow").size(), 1);
        QVERIFY(!updater.calls.contains("installNow"));

        updater.installAnswer = true;
        updater.send("ready", "2.0.0");
        rig.clock.settle();
        QVERIFY(!updater.calls.contains("installNow")); // the automatic path waits
        controller.operatorUpdate();
        rig.clock.settle();
        QCOMPARE(updater.calls.filter("installNow").size(), 1);
        QVERIFY(rig.app->supervisor().stopped());
        QVERIFY(!rig.prefs->values.contains(markKey)); // the window shows after the relaunch
    }

    void errorEventGoesToTheDebugOutput() {
        UpdateRig rig;
        FakeUpdater updater;
        UpdateController& controller = rig.running(updater);
        QSignalSpy changes(&controller, &UpdateController::changed);
        // send() has no place for a message, so the handler is called directly.
        updater.handler({"error", std::nullopt, "The feed could not be read."});
        updater.handler({"unknown", "3.0", std::nullopt});
        QCOMPARE(rig.debug, QStringList{"updater: The feed could not be read."});
        // An event of an unknown type signals a change as well, though it makes no update ready.
        QCOMPARE(changes.size(), 2);
        QVERIFY(!controller.updateReady());
    }

    void noNativeUpdaterMeansUpdatesOff() {
        UpdateRig rig;
        auto channel = std::make_shared<FakeChannel>();
        // A missing handler is the ordinary case of a build without a native updater, so it
        // switches updates off without a debug line. Other failures of the start call are logged.
        channel->answer = [](const QString&) -> QVariant {
            throw MissingHandler("no handler for tessil/updater");
        };
        SparkleUpdater updater(channel, [&](const QString& line) { rig.debug << line; });
        UpdateController& controller = rig.running(updater);
        // Once updates are off, neither an event from the channel nor the operator's request may
        // lead to a call or stop the service. The list of calls has to stay at the single "start".
        channel->handler("event", QVariantMap{{"type", "ready"}, {"version", "2.0.0"}});
        controller.operatorUpdate();
        rig.poll(idle);
        QVERIFY(!controller.started());
        QCOMPARE(channel->calls, QStringList{"start"});
        QVERIFY(rig.debug.isEmpty());
        QVERIFY(!rig.app->supervisor().stopped());
    }

    // Linux's channel: nothing listens, so updates are simply off.
    void buildWithoutANativeSide() {
        UpdateRig rig;
        SparkleUpdater updater(std::make_shared<AbsentChannel>("tessil/updater"),
                               [&](const QString& line) { rig.debug << line; });
        UpdateController& controller = rig.running(updater);
        QVERIFY(!controller.started());
        QVERIFY(rig.debug.isEmpty());
        QVERIFY(rig.updateLog.filter("updater:").size() == 1); // the channel line, nothing else
    }

    void sparkleStartReadsTheReply_data() {
        QTest::addColumn<QVariant>("reply"); // a text: the call fails with it
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("debug");
        QTest::newRow("enabled") << QVariant(QVariantMap{{"enabled", true}}) << true
                                 << QStringList();
        QTest::newRow("disabled") << QVariant(QVariantMap{{"enabled", false},
                                                          {"reason", "unsigned"},
                                                          {"message", "m"}})
                                  << false << QStringList{"updater off: unsigned m"};
        // Only a boolean true enables the updater. Reason and message are absent here and become
        // empty texts, which leaves two spaces at the end of the line; a missing reply gives the
        // same line.
        QTest::newRow("enabled as text")
            << QVariant(QVariantMap{{"enabled", "true"}}) << false << QStringList{"updater off:  "};
        QTest::newRow("no reply") << QVariant() << false << QStringList{"updater off:  "};
        QTest::newRow("platform error") << QVariant("framework missing") << false
                                        << QStringList{"updater off: framework missing"};
    }
    void sparkleStartReadsTheReply() {
        QFETCH(QVariant, reply);
        QFETCH(bool, enabled);
        QFETCH(QStringList, debug);
        FakeClock clock;
        auto channel = std::make_shared<FakeChannel>();
        channel->answer = [reply](const QString&) {
            // A text stands for a failed call in this table, so it is thrown and never returned as
            // a reply.
            if (reply.typeId() == QMetaType::QString)
                throw TextError(reply.toString());
            return reply;
        };
        QStringList seen;
        SparkleUpdater updater(channel, [&](const QString& line) { seen << line; });
        QCOMPARE(settled(clock, updater.start("test", feed)), enabled);
        QCOMPARE(seen, debug);
        QCOMPARE(channel->arguments.value(0).toMap(),
                 QVariantMap({{"feedUrl", feed}, {"channel", "test"}}));
    }

    void sparklePassesEventsAndInstallAnswers() {
        FakeClock clock;
        auto channel = std::make_shared<FakeChannel>();
        SparkleUpdater updater(channel);
        QList<UpdaterEvent> events;
        updater.setEventHandler([&](const UpdaterEvent& e) { events << e; });
        // A number as version arrives as the text "12". An event without a type is passed on with
        // an empty one, while a call to a method other than "event" is dropped, so three calls
        // give two events.
        channel->handler("event", QVariantMap{{"type", "ready"}, {"version", 12}});
        channel->handler("event", QVariantMap{{"message", "x"}});
        channel->handler("other", QVariantMap{{"type", "ready"}});
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].type, QString("ready"));
        QCOMPARE(events[0].version, QString("12"));
        QCOMPARE(events[1].type, QString());
        QCOMPARE(events[1].message, QString("x"));
        QVERIFY(!events[1].version);

        QVERIFY(!settled(clock, updater.installNow())); // no reply
        // QVariant would turn the text "yes" into true if it were asked for a boolean, so this
        // shows that the reply's type is checked before its value.
        channel->answer = [](const QString&) { return QVariant("yes"); };
        QVERIFY(!settled(clock, updater.installNow()));
        channel->answer = [](const QString&) { return QVariant(true); };
        QVERIFY(settled(clock, updater.installNow()));
        // A QCoro task starts running when it is called, so the request goes out although nothing
        // awaits the result.
        updater.setQuiet(true);
        clock.settle();
        QCOMPARE(channel->arguments.last().toMap(), QVariantMap({{"quiet", true}}));
    }

    // The limit lies between 9 and 11 minutes, and a mark from the future does not count. Any mark
    // that can be read as a time is removed even when it is too old; a value that cannot be read
    // stays in the store.
    void quietRelaunchMarkIsReadOnce_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("kept");
        // Local time on purpose different from the stored form, which is UTC: the age has to come
        // from comparing moments, not clock readings.
        const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        auto ago = [&](int seconds) {
            return QVariant(now.addSecs(-seconds).toUTC().toString(Qt::ISODateWithMs));
        };
        QTest::newRow("9 minutes old") << ago(9 * 60) << true << false;
        QTest::newRow("11 minutes old") << ago(11 * 60) << false << false;
        QTest::newRow("made just now") << ago(0) << true << false;
        QTest::newRow("in the future") << ago(-60) << false << false;
        QTest::newRow("missing") << QVariant() << false << false;
        QTest::newRow("not a time") << QVariant("yesterday") << false << true;
    }
    void quietRelaunchMarkIsReadOnce() {
        QFETCH(QVariant, stored);
        QFETCH(bool, quiet);
        QFETCH(bool, kept);
        const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        MemoryPreferences prefs;
        // An invalid QVariant stands for a key that is absent.
        if (stored.isValid())
            prefs.values[markKey] = stored;
        QCOMPARE(consumeQuietRelaunch(prefs, now), quiet);
        QCOMPARE(prefs.values.contains(markKey), kept);
        // The second read is false in every row, because the mark is either gone or still
        // unreadable.
        QVERIFY(!consumeQuietRelaunch(prefs, now));
    }

    void quietRelaunchMarkSurvivesABrokenStore() {
        MemoryPreferences prefs;
        const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        markQuietRelaunch(prefs, now);
        QVERIFY(prefs.values.value(markKey).toString().endsWith('Z'));
        QVERIFY(consumeQuietRelaunch(prefs, now.addSecs(30)));
        QVERIFY(!consumeQuietRelaunch(prefs, now.addSecs(30)));
        // With the store broken both calls still have to return normally, and the read counts as
        // no mark, so the app would start with its window shown.
        prefs.broken = true;
        markQuietRelaunch(prefs, now);
        QVERIFY(!consumeQuietRelaunch(prefs, now));
    }
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestUpdates)
#include "test_updates.moc"
