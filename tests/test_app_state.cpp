#include "app_state.h"
#include "support/app_rig.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString couldNotStart =
    "Couldn't start Tessil. Quit any other copy of Tessil, then Try again.";
const QString couldNotReach =
    QString("Couldn't reach Tessil — it may have stopped. %1 Try again.").arg(capitalized(tapWord()));
const QString keepsStopping =
    "Tessil keeps stopping right after it starts. It keeps trying by itself every minute; you "
    "can also quit any other copy of Tessil and " +
    tapWord() + " Try again.";

} // namespace

class TestAppState : public QObject {
    Q_OBJECT
private slots:
    void answerWithinGraceShowsNoFailure() {
        Rig rig;
        AppState& app = rig.started();
        QVERIFY(!app.starting());
        QVERIFY(!app.fatal());
        QCOMPARE(app.status()->state(), QString("ready"));
        const int polls = rig.service().count("GET /status");
        rig.clock.advance(2s);
        QCOMPARE(rig.service().count("GET /status"), polls + 1);
    }

    void stoppedServiceIsFatalAfterThirtySecondsAndThreeFailedPolls() {
        Rig rig;
        AppState& app = rig.started();
        rig.clock.advance(10s); // past the grace
        rig.service().alive = false;
        rig.worker->failWith = "no service found";
        rig.clock.advance(2s);
        QCOMPARE(app.failedPolls(), 1);
        QVERIFY(app.supervisor().retryPending() || rig.worker->connects > 1);
        rig.clock.advance(29s);
        QVERIFY(!app.fatal());
        rig.clock.advance(1s);
        QCOMPARE(app.fatal(), couldNotReach);
        QCOMPARE(app.fatalDetail(), QString("Connection refused"));
        QVERIFY(app.tried()->startsWith("Tessil tried for 30 seconds ("));
        QVERIFY(rig.log.contains("Tessil service did not start: no service found"));
    }

    // A poll lost while the service lives on: the liveness check finds it, nothing is restarted.
    void failedPollOfALiveServiceRestartsNothing() {
        Rig rig;
        AppState& app = rig.started();
        rig.clock.advance(10s); // past the grace
        rig.service().alive = false;
        rig.clock.advance(2s);
        QCOMPARE(app.failedPolls(), 1);
        rig.service().alive = true;
        rig.clock.advance(1s); // the supervisor's first retry
        QCOMPARE(app.failedPolls(), 0);
        QVERIFY(rig.worker->disposedWith.isEmpty());
        QCOMPARE(rig.worker->connects, 1);
        QCOMPARE(app.workerRestarts(), 0);
        QVERIFY(!rig.log.join('\n').contains("is back"));
    }

    void serviceThatNeverStartsShowsCouldNotStartAndTryAgain() {
        Rig rig;
        rig.worker->failWith = "Tessil couldn't start.\nLast error: boom";
        AppState& app = rig.started();
        QVERIFY(app.starting());
        rig.clock.advance(29'900ms);
        QVERIFY(app.starting());
        QVERIFY(!app.fatal());
        rig.clock.advance(100ms);
        QCOMPARE(app.fatal(), couldNotStart);
        QCOMPARE(app.fatalDetail(), *rig.worker->failWith);
        // Retries came after 1, 2, 5, 10 and 10 seconds; the first attempt is not counted.
        QCOMPARE(*app.tried(), AppState::triedText(5, 30s));

        rig.clock.advance(5s);
        QSignalSpy changes(&app, &AppState::changed);
        std::optional<QString> fatalAtFirstChange;
        connect(&app, &AppState::changed, this, [&] {
            fatalAtFirstChange = fatalAtFirstChange.value_or(app.fatal().value_or("none"));
        });
        app.init();
        QCOMPARE(fatalAtFirstChange, QString("none")); // the splash came back at once
        QCOMPARE(app.fatal(), couldNotStart);          // and the failed attempt is fatal again
        QVERIFY(app.tried()->startsWith("Tessil tried for 35 seconds (6 tries)"));
    }

    void keepsStoppingUntilTheServiceStaysUp() {
        Rig rig;
        AppState& app = rig.started();
        rig.worker->tail = QStringList{"starting", "error: port in use", "  "};
        rig.exitQuickly();
        rig.exitQuickly();
        QVERIFY(!app.fatal());
        rig.exitQuickly();
        QCOMPARE(app.fatal(), keepsStopping);
        QCOMPARE(app.fatalDetail(), QString("starting\nerror: port in use\n  "));
        QCOMPARE(rig.log.last(), QString("Tessil service stopped (exit 1 after 5 s); restarting"));
        QCOMPARE(app.supervisor().nextDelay(), 60s);

        // A good poll right after the reconnect does not clear it; one 10 s later does.
        rig.clock.advance(1s);
        QCOMPARE(app.fatal(), keepsStopping);
        rig.clock.advance(11s); // the next poll at least 10 s after the reconnect
        QVERIFY(!app.fatal());
        QCOMPARE(app.workerRestarts(), 1);
        QVERIFY(rig.service().calls.contains(
            R"(POST /host {"worker_restarts":1,"last_worker_error":"error: port in use"})"));
    }

    void keepsStoppingDetailWithoutErrorOutput() {
        Rig rig;
        AppState& app = rig.started();
        for (int i = 0; i < 3; ++i)
            rig.worker->onExit(7, 2500ms, {});
        QCOMPARE(app.fatal(), keepsStopping);
        QCOMPARE(app.fatalDetail(), QString("Exit code 7 after 2 s."));
    }

    void failedRestartReportIsRetriedAtTheNextGoodPoll() {
        Rig rig;
        AppState& app = rig.started();
        rig.exitQuickly(90s);
        rig.clock.advance(1s); // the supervisor reconnects
        QCOMPARE(app.workerRestarts(), 1);
        QCOMPARE(rig.service().count("POST /host"), 1);
        rig.exitQuickly(90s);
        rig.service().refusals["POST /host"] = "not now";
        rig.clock.advance(1s);
        QVERIFY(rig.log.contains("host (restarts): not now"));
        rig.service().refusals.clear();
        rig.clock.advance(2s);
        QCOMPARE(rig.service().calls.filter("POST /host").last(),
                 QString(R"(POST /host {"worker_restarts":2})"));
    }

    void justUpdatedHoldsTheSplashForTwoMinutes() {
        Rig rig;
        rig.prefs->values["last_app_version"] = "1.3.0";
        rig.worker->failWith = "no service";
        AppState& app = rig.started();
        QVERIFY(app.justUpdated());
        QCOMPARE(rig.prefs->values.value("last_app_version").toString(), QString("1.4.0"));
        rig.clock.advance(119s);
        QVERIFY(!app.fatal());
        QVERIFY(app.starting());
        rig.clock.advance(1s);
        QCOMPARE(app.fatal(), couldNotStart);
    }

    // A clock set back or a corrupted store must not hold the splash for ever.
    void futureUpdateTimeIsNoRecentUpdate() {
        Rig rig;
        rig.prefs->values["last_app_version"] = "1.4.0";
        rig.prefs->values["updated_at_ms"] = rig.clock.now().addDays(1).toMSecsSinceEpoch();
        rig.worker->failWith = "no service";
        AppState& app = rig.started();
        QVERIFY(!app.justUpdated());
        rig.clock.advance(30s);
        QCOMPARE(app.fatal(), couldNotStart);
    }

    void unknownVersionLeavesTheStoredOneAlone() {
        Rig rig;
        rig.version.reset();
        rig.prefs->values["last_app_version"] = "1.3.0";
        AppState& app = rig.started();
        QVERIFY(!app.justUpdated());
        QCOMPARE(rig.prefs->values.value("last_app_version").toString(), QString("1.3.0"));
    }

    void preferencesAreReadAndBrokenStoresChangeNothing() {
        Rig rig;
        rig.prefs->values = {{"theme_mode", "dark"}, {"dev_mode", true}, {"open_by_itself", false}};
        AppState& app = rig.started();
        QCOMPARE(app.themeMode(), ThemeMode::dark);
        QVERIFY(app.devMode());
        QVERIFY(!app.openByItself());
        app.setThemeMode(ThemeMode::light);
        QCOMPARE(rig.prefs->values.value("theme_mode").toString(), QString("light"));

        Rig broken;
        broken.prefs->broken = true;
        broken.environment.insert("VQTESSIL_DEV", "1");
        AppState& other = broken.started();
        QCOMPARE(other.themeMode(), ThemeMode::system);
        QVERIFY(other.openByItself());
        QVERIFY(other.devMode()); // from the environment, not stored
        other.toggleDevMode();
        QVERIFY(!other.devMode());
    }

    void messageLineTimesOutAndIsReplaced() {
        Rig rig;
        AppState& app = rig.build();
        app.say("First");
        rig.clock.advance(3s);
        app.say("Second");
        rig.clock.advance(3s);
        QCOMPARE(app.message(), QString("Second")); // the first one's timer is gone
        rig.clock.advance(1s);
        QVERIFY(!app.message());
        app.say("With details", QString("raw"));
        rig.clock.advance(11s);
        QCOMPARE(app.messageDetails(), QString("raw"));
        rig.clock.advance(1s);
        QVERIFY(!app.message());
    }

    void actReportsOutcomeAndRefreshes() {
        Rig rig;
        AppState& app = rig.started();
        bool busyDuring = false;
        std::optional<bool> done;
        auto run = [&]() -> QCoro::Task<> {
            done = co_await app._act(
                [&]() -> QCoro::Task<> {
                    busyDuring = app.busy();
                    co_await rig.service().disarm();
                },
                QString("Back in Safe Mode"));
        };
        const int polls = rig.service().count("GET /status");
        run();
        rig.clock.settle();
        QCOMPARE(done, std::optional(true));
        QVERIFY(busyDuring);
        QVERIFY(!app.busy());
        QCOMPARE(app.message(), QString("Back in Safe Mode"));
        QCOMPARE(rig.service().count("GET /status"), polls + 1);

        rig.service().refusals["POST /arm"] = "Console is not ready";
        std::optional<std::optional<QJsonObject>> armed;
        auto fail = [&]() -> QCoro::Task<> {
            armed = co_await app._act([&] { return rig.service().arm(); });
        };
        fail();
        rig.clock.settle();
        QVERIFY(armed && !*armed);
        QCOMPARE(app.message(), QString("Console is not ready"));
    }

    void quitAsksTheServiceAndGivesItUp() {
        Rig rig;
        AppState& app = rig.started();
        int quits = 0;
        app.onQuit = [&] { ++quits; };
        app.quitEverything();
        app.quitEverything(); // a second close or signal while the first quit runs
        rig.clock.settle();
        QCOMPARE(quits, 1);
        QVERIFY(app.supervisor().stopped());
        QCOMPARE(rig.service().count("POST /quit"), 1);
        QCOMPARE(rig.worker->disposedWith.size(), 1);
        QCOMPARE(rig.worker->disposedWith[0].get(), rig.worker->nextClient.get());
        const int polls = rig.service().count("GET /status");
        rig.worker->onExit(0, 100s, {}); // a stopped supervisor ignores exits
        rig.clock.advance(10s);
        QCOMPARE(rig.service().count("GET /status"), polls);
    }

    void triedText_data() {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("expected");
        const QString tail = ": it looked for the Tessil already running on this " + computerWord() +
                             " and started a new one when none answered. It keeps trying by "
                             "itself.";
        QTest::newRow("one try, at least 30 s")
            << 1 << 10 << "Tessil tried for 30 seconds (1 try)" + tail;
        QTest::newRow("no tries") << 0 << 95 << "Tessil tried for 95 seconds" + tail;
        QTest::newRow("several") << 4 << 41 << "Tessil tried for 41 seconds (4 tries)" + tail;
    }
    void triedText() {
        QFETCH(int, attempts);
        QFETCH(int, seconds);
        QFETCH(QString, expected);
        QCOMPARE(AppState::triedText(attempts, milliseconds(seconds * 1000 + 900)), expected);
    }
};

QTEST_GUILESS_MAIN(TestAppState)
#include "test_app_state.moc"
