/*
 * Checks how AppState turns the service's answers, silences and exits into what the user is shown:
 * splash, fatal page, message line, desktop notices. Each test that needs the app builds its own
 * Rig, changes the rig's service, worker or preferences, moves the rig's clock, and then compares
 * the app's getters with the calls and log lines the rig recorded. No real time passes, so the
 * order of steps matters: a fault set before started() hits the first connection, one set after it
 * hits a later poll or reconnect. Status is polled every 2 s of that clock, which is why so many
 * steps are multiples of 2 s. A few tests need no app and check preference keys, transition news
 * and text helpers directly.
 */
#include "app_state/app_state.h"
#include "app_state/desktop_news.h"
#include "platform/desktop_notifier.h"
#include "platform/preference_keys.h"
#include "support/app_rig.h"
#include "support/app_state_peer.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Compared in full with app.fatal(), so a change of wording in the app has to be made here as
// well.
const QString couldNotStart =
    "Couldn't start Tessil. Quit any other copy of Tessil, then Try again.";
// tapWord() gives the platform's verb; it opens a sentence here and so is capitalized, while
// keepsStopping has it in mid-sentence and takes it as it is.
const QString couldNotReach = QString("Couldn't reach Tessil — it may have stopped. %1 Try again.")
                                  .arg(capitalized(tapWord()));
const QString keepsStopping =
    "Tessil keeps stopping right after it starts. It keeps trying by itself every minute; you "
    "can also quit any other copy of Tessil and " +
    tapWord() + " Try again.";

// A status in which Control Mode is on with 100 s left. Tests that need another count copy it and
// replace the whole "arming" object.
const QJsonObject controlMode{
    {"state", "ready"}, {"arming", QJsonObject{{"mode", "APPLY"}, {"apply_remaining_s", 100}}}};

// Records notices instead of showing them, each as "title: text", so a test can compare both parts
// and their number at once.
class NoticesSeen : public DesktopNotifier {
public:
    QStringList shown;
    void show(const QString& title, const QString& text) override { shown << title + ": " + text; }
};

// What controlModeEndIsSaid does to end Control Mode. It is separate from StateNews::ModeEnd, the
// reason that the news signal carries.
enum class ModeEnd { byItself, serviceRestarted, operatorAsked };
} // namespace

// Lets the enum travel through addColumn and QFETCH. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ModeEnd)

class TestAppState : public QObject {
    Q_OBJECT
private slots:
    // The service answers from the start, so once started() returns neither the splash nor the
    // fatal page is up and a status is already held.
    void answerWithinGraceShowsNoFailure() {
        Rig rig;
        AppState& app = rig.started();
        QVERIFY(!app.starting());
        QVERIFY(!app.fatal());
        QCOMPARE(app.status()->state(), QString("ready"));
        // Starting has already asked for the status, so the count is taken as a base; the 2 s
        // after it must add exactly one poll.
        const int polls = rig.service().count("GET /status");
        rig.clock.advance(2s);
        QCOMPARE(rig.service().count("GET /status"), polls + 1);
    }

    // The 30 s run from the first failed poll, not from the moment the service died. That poll
    // comes at 12 s on the clock, so the app is not yet fatal at 41 s and is at 42 s.
    void stoppedServiceIsFatalAfterThirtySecondsAndThreeFailedPolls() {
        Rig rig;
        AppState& app = rig.started();
        rig.clock.advance(10s); // past the grace
        rig.service().alive = false;
        // Reconnecting has to fail as well; otherwise the supervisor would bring the service back
        // before the 30 s are over.
        rig.worker->failWith = "no service found";
        rig.clock.advance(2s);
        QCOMPARE(app.failedPolls(), 1);
        // Either state is right after one failed poll: the retry is still waiting, or it has
        // already run and raised the number of connects above the first one.
        QVERIFY(app.supervisor().retryPending() || rig.worker->connects > 1);
        rig.clock.advance(29s);
        QVERIFY(!app.fatal());
        rig.clock.advance(1s);
        QCOMPARE(app.fatal(), couldNotReach);
        // The detail is the error of the failed polls, while the worker's own "no service found"
        // goes to the log.
        QCOMPARE(app.fatalDetail(), QString("Connection refused"));
        QVERIFY(app.tried()->startsWith("Tessil tried for 30 seconds ("));
        QVERIFY(rig.log.contains("Tessil service did not start: no service found"));
    }

    // changed() is for real differences: a poll with the same answer must not emit it, or whatever
    // listens would be refreshed every 2 s for nothing.
    void unchangedPollNotifiesNobody() {
        Rig rig;
        AppState& app = rig.started();
        rig.clock.advance(10s);
        // Created only after the start and the grace, so the signals of starting up are not
        // counted.
        QSignalSpy changes(&app, &AppState::changed);
        rig.clock.advance(2s);
        QCOMPARE(changes.count(), 0);
        rig.service().statusDoc["state"] = "reconnecting";
        rig.clock.advance(2s);
        QCOMPARE(changes.count(), 1);
        rig.service().alive = false;
        rig.clock.advance(2s);
        QCOMPARE(changes.count(), 2); // a failed poll is news
    }

    // A poll lost while the service lives on: the liveness check finds it, nothing is restarted.
    void failedPollOfALiveServiceRestartsNothing() {
        // The service is silent for a single poll and answers again before the supervisor's retry
        // 1 s later. The retry then finds it alive, so the failure count returns to 0 and the one
        // connection made at the start is kept.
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
        // Still the connect from the start: a second one would mean that the supervisor had
        // replaced a service that was alive.
        QCOMPARE(rig.worker->connects, 1);
        QCOMPARE(app.workerRestarts(), 0);
        QVERIFY(!rig.log.join('\n').contains("is back"));
    }

    // With no service from the beginning, the splash holds until exactly 30 s: at 29.9 s nothing
    // is fatal, 0.1 s later it is. The worker's whole error text becomes the detail.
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
        // Added up, the delays put the retries at 1, 3, 8, 18 and 28 s. A sixth would be due at 38
        // s, so five are counted at 30 s.
        QCOMPARE(app.fatalDetail(), *rig.worker->failWith);
        // Retries came after 1, 2, 5, 10 and 10 seconds; the first attempt is not counted.
        QCOMPARE(*app.tried(), AppState::triedText(5, 30s));

        rig.clock.advance(5s);
        QSignalSpy changes(&app, &AppState::changed);
        // Keeps the value seen at the first change only: once it is set, value_or() hands the same
        // value back at each later signal. "none" stands for no fatal text.
        std::optional<QString> fatalAtFirstChange;
        connect(&app, &AppState::changed, this, [&] {
            fatalAtFirstChange = fatalAtFirstChange.value_or(app.fatal().value_or("none"));
        });
        // What Try again does. The clock stands at 35 s, before the sixth retry is due, so the
        // sixth try reported below is this one. The time goes on counting from the first start,
        // which is why a single failure is fatal again without another 30 s of splash.
        app.init();
        QCOMPARE(fatalAtFirstChange, QString("none")); // the splash came back at once
        QCOMPARE(app.fatal(), couldNotStart);          // and the failed attempt is fatal again
        QVERIFY(app.tried()->startsWith("Tessil tried for 35 seconds (6 tries)"));
    }

    // Three quick exits in a row make the app say that the service keeps stopping; after two it
    // still says nothing.
    void keepsStoppingUntilTheServiceStaysUp() {
        Rig rig;
        AppState& app = rig.started();
        // The last line is blank on purpose. The detail shows the tail as it is, blank line
        // included, but the error reported to the service further down is the last line with text,
        // "error: port in use".
        rig.worker->tail = QStringList{"starting", "error: port in use", "  "};
        rig.exitQuickly();
        rig.exitQuickly();
        QVERIFY(!app.fatal());
        rig.exitQuickly();
        QCOMPARE(app.fatal(), keepsStopping);
        QCOMPARE(app.fatalDetail(), QString("starting\nerror: port in use\n  "));
        QCOMPARE(rig.log.last(), QString("Tessil service stopped (exit 1 after 5 s); restarting"));
        // The long delay is for attempts after the coming one: the reconnect checked below happens
        // within 12 s, not after 60.
        QCOMPARE(app.supervisor().nextDelay(), 60s);

        // A good poll right after the reconnect does not clear it; one 10 s later does.
        rig.clock.advance(1s);
        QCOMPARE(app.fatal(), keepsStopping);
        rig.clock.advance(11s); // the next poll at least 10 s after the reconnect
        QVERIFY(!app.fatal());
        // Restarts count reconnects, not exits: three exits were followed by one new connection,
        // so the count is 1.
        QCOMPARE(app.workerRestarts(), 1);
        // Recorded calls are compared as text, so the order of the keys and the absence of spaces
        // matter here.
        QVERIFY(rig.service().calls.contains(
            R"(POST /host {"worker_restarts":1,"last_worker_error":"error: port in use"})"));
    }

    // When the service left no output, the detail is made from the exit code and the time it ran.
    // 2500 ms reads as 2 s, not 3.
    void keepsStoppingDetailWithoutErrorOutput() {
        Rig rig;
        AppState& app = rig.started();
        for (int i = 0; i < 3; ++i)
            rig.worker->onExit(7, 2500ms, {});
        QCOMPARE(app.fatal(), keepsStopping);
        QCOMPARE(app.fatalDetail(), QString("Exit code 7 after 2 s."));
    }

    // A new copy that does not answer yet is not back: the line waits for its first good poll.
    void serviceIsBackOnlyOnceItAnswers() {
        Rig rig;
        AppState& app = rig.started();
        rig.exitQuickly(90s);
        rig.service().alive = false;
        rig.clock.advance(1s); // the supervisor reconnects
        rig.clock.advance(4s);
        // The restart is counted as soon as the supervisor has connected, although the new copy
        // has not answered a poll; only the log line waits for that.
        QCOMPARE(app.workerRestarts(), 1);
        QVERIFY(!rig.log.join('\n').contains("is back"));
        rig.service().alive = true;
        rig.clock.advance(2s);
        QCOMPARE(rig.log.filter("Tessil service is back (restart 1)").size(), 1);
        // Two more good polls follow and must not write the line again.
        rig.clock.advance(4s);
        QCOMPARE(rig.log.filter("is back").size(), 1);
    }

    // A report to the service that fails must not be lost: it is logged, kept, and sent again
    // after the next good poll.
    void failedRestartReportIsRetriedAtTheNextGoodPoll() {
        Rig rig;
        AppState& app = rig.started();
        rig.exitQuickly(90s);
        rig.clock.advance(1s); // the supervisor reconnects
        QCOMPARE(app.workerRestarts(), 1);
        // The first restart is reported normally, so the refusal that follows hits the second
        // report only. The text given to count() is just the start of a call, whose body comes
        // after it.
        QCOMPARE(rig.service().count("POST /host"), 1);
        rig.exitQuickly(90s);
        rig.service().refusals["POST /host"] = "not now";
        rig.clock.advance(1s);
        QVERIFY(rig.log.contains("host (restarts): not now"));
        rig.service().refusals.clear();
        rig.clock.advance(2s);
        // The report carries the running total, so sending 2 is right however many earlier reports
        // arrived. No worker output was set here, so the call has no last_worker_error.
        QCOMPARE(rig.service().calls.filter("POST /host").last(),
                 QString(R"(POST /host {"worker_restarts":2})"));
    }

    // After an update the service may need longer to start, so the limit before the fatal page is
    // 120 s instead of 30. The stored 1.3.0 differs from the rig's 1.4.0, which marks the update,
    // and the new version is stored at once, so the next start sees no update.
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
        // The stored version equals the running one, so only the time could mark an update. It
        // lies a day ahead, is not believed, and the ordinary 30 s apply.
        Rig rig;
        rig.prefs->values["last_app_version"] = "1.4.0";
        rig.prefs->values["updated_at_ms"] = rig.clock.now().addDays(1).toMSecsSinceEpoch();
        rig.worker->failWith = "no service";
        AppState& app = rig.started();
        QVERIFY(!app.justUpdated());
        rig.clock.advance(30s);
        QCOMPARE(app.fatal(), couldNotStart);
    }

    // Without a known version there is nothing to compare or store. Overwriting 1.3.0 here would
    // hide the update from the next start that does know its version.
    void unknownVersionLeavesTheStoredOneAlone() {
        Rig rig;
        rig.version.reset();
        rig.prefs->values["last_app_version"] = "1.3.0";
        AppState& app = rig.started();
        QVERIFY(!app.justUpdated());
        QCOMPARE(rig.prefs->values.value("last_app_version").toString(), QString("1.3.0"));
    }

    // Stored values win over the defaults, and a setting that is changed is written back as text.
    void preferencesAreReadAndBrokenStoresChangeNothing() {
        Rig rig;
        rig.prefs->values = {{"theme_mode", "dark"}, {"dev_mode", true}, {"open_by_itself", false}};
        AppState& app = rig.started();
        QCOMPARE(app.themeMode(), ThemeMode::dark);
        QVERIFY(app.devMode());
        QVERIFY(!app.openByItself());
        app.setThemeMode(ThemeMode::light);
        QCOMPARE(rig.prefs->values.value("theme_mode").toString(), QString("light"));

        // With a store that fails, each preference falls back to its default, and changes still
        // work for this run: toggleDevMode() turns off what the environment had turned on.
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

    // A store on disk gives back text whatever it was given: each key reads as its own type,
    // and as its fallback while absent.
    void preferenceKeysReadAsTheirType() {
        MemoryPreferences prefs;
        QCOMPARE(prefs.get(PreferenceKeys::openByItself), true);
        QCOMPARE(prefs.get(PreferenceKeys::devMode), false);
        // A key without a fallback gives nullopt while absent. That differs from a stored empty
        // text, which the check on last_app_version below reads as present and empty.
        QCOMPARE(prefs.get(PreferenceKeys::updatedAtMs), std::nullopt);
        QCOMPARE(prefs.get(PreferenceKeys::lastAppVersion), std::nullopt);
        prefs.values = {{"open_by_itself", "false"},
                        {"dev_mode", "true"},
                        {"updated_at_ms", "1700000000000"},
                        {"last_app_version", ""}};
        QCOMPARE(prefs.get(PreferenceKeys::openByItself), false);
        QCOMPARE(prefs.get(PreferenceKeys::devMode), true);
        QCOMPARE(prefs.get(PreferenceKeys::updatedAtMs), std::optional<qint64>(1700000000000));
        QCOMPARE(prefs.get(PreferenceKeys::lastAppVersion), std::optional(QString("")));
        prefs.set(PreferenceKeys::updatedAtMs, 5);
        // The int 5 is stored as the key's own type, qint64, so the store holds one type whatever
        // the caller passes.
        QCOMPARE(prefs.values.value("updated_at_ms"), QVariant(qint64(5)));
        prefs.clear(PreferenceKeys::updatedAtMs);
        QVERIFY(!prefs.values.contains("updated_at_ms"));
    }

    // A plain message stays for 4 s and one with details for 12 s. "Second" is said at 3 s and
    // must last until 7 s; if the timer of "First" still ran, it would wipe the line at 4 s.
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

    // Busy has to count the actions under way. With a plain flag, the 1 s action would clear it
    // while the 5 s one is still running.
    void overlappingActionsHoldBusyUntilTheLastEnds() {
        Rig rig;
        AppState& app = rig.started();
        // Starts an action that only waits for the given time on the rig's clock, so each can be
        // made to end at a chosen moment.
        auto slow = [&](milliseconds length) {
            return AppStatePeer::act(app, [&rig, length]() -> QCoro::Task<> {
                auto wait = rig.clock.sleep(length);
                co_await std::move(wait);
            });
        };
        auto save = slow(5s);
        auto reload = slow(1s);
        rig.clock.advance(2s); // the short one is over
        QVERIFY(reload.isReady());
        QVERIFY(app.busy());
        rig.clock.advance(3s);
        QVERIFY(save.isReady());
        QVERIFY(!app.busy());
    }

    // The refusal alone would not tell the user which button failed, so arm() and disarm() put
    // their own sentence before the service's text.
    void failedActionSaysWhichActionFailed() {
        Rig rig;
        AppState& app = rig.started();
        rig.service().refusals["POST /arm"] = "This console stays in Safe Mode";
        rig.service().refusals["POST /disarm"] = "Not now";
        app.arm();
        rig.clock.settle();
        QCOMPARE(app.message(),
                 QString("Couldn't switch to Control Mode. This console stays in Safe Mode"));
        app.disarm();
        rig.clock.settle();
        QCOMPARE(app.message(), QString("Couldn't go back to Safe Mode. Not now"));
    }

    void actReportsOutcomeAndRefreshes() {
        Rig rig;
        AppState& app = rig.started();
        bool busyDuring = false;
        // Empty until act() has finished, so comparing it with optional(true) shows both that the
        // action ended and that it succeeded.
        std::optional<bool> done;
        // A coroutine lambda reads its captures from the closure object, not from its own frame.
        // Held in a local variable, the closure outlives each point where the coroutine may wait;
        // a temporary would not.
        auto run = [&]() -> QCoro::Task<> {
            done = co_await AppStatePeer::act(
                app,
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
        // The clock was not advanced, so the extra poll comes from the action itself: its effect
        // shows at once instead of up to 2 s later.
        QCOMPARE(rig.service().count("GET /status"), polls + 1);

        rig.service().refusals["POST /arm"] = "Console is not ready";
        // The outer optional is set once act() returns, the inner one is its result. An action
        // that gives a value yields that value, or nothing when it fails, so !*armed means
        // finished and failed.
        std::optional<std::optional<QJsonObject>> armed;
        auto fail = [&]() -> QCoro::Task<> {
            armed = co_await AppStatePeer::act(app, [&] { return rig.service().arm(); });
        };
        fail();
        rig.clock.settle();
        QVERIFY(armed && !*armed);
        // Without a sentence of its own, a failed action shows the service's text as it is.
        QCOMPARE(app.message(), QString("Console is not ready"));
    }

    // Safe Mode the operator did not ask for is said, on the desktop too while the window is
    // out of sight.
    void controlModeEndIsSaid_data() {
        QTest::addColumn<ModeEnd>("end");
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("notified");
        const QString ended = "Back to Safe Mode — Control Mode ended";
        const QString restarted = "Back to Safe Mode — the service restarted";
        const QString asked = "Back to Safe Mode — reads only";
        QTest::newRow("time up, window shown") << ModeEnd::byItself << true << ended << false;
        QTest::newRow("time up, window hidden") << ModeEnd::byItself << false << ended << true;
        QTest::newRow("service restarted")
            << ModeEnd::serviceRestarted << false << restarted << true;
        QTest::newRow("operator asked") << ModeEnd::operatorAsked << false << asked << false;
    }
    // Each row ends Control Mode in one way and checks both the message line and the desktop
    // notices. A notice needs two things: a hidden window, and an end that the operator did not
    // ask for.
    void controlModeEndIsSaid() {
        QFETCH(ModeEnd, end);
        QFETCH(bool, windowShown);
        Rig rig;
        rig.service().statusDoc = controlMode;
        AppState& app = rig.started();
        auto notices = std::make_shared<NoticesSeen>();
        // The window's visibility is asked for through a function, so no real window is needed.
        const DesktopNews desktop(app.news(), notices, [windowShown] { return windowShown; });
        // Two polls with Control Mode still on must say nothing; a message seen later therefore
        // belongs to its end.
        rig.clock.advance(4s);
        QVERIFY(!app.message());
        switch (end) {
        case ModeEnd::byItself:
            rig.service().statusDoc = QJsonObject{{"state", "ready"}};
            rig.clock.advance(2s);
            break;
        case ModeEnd::serviceRestarted:
            rig.exitQuickly(90s); // the new copy starts in Safe Mode
            rig.clock.advance(1s);
            QCOMPARE(app.workerRestarts(), 1);
            break;
        case ModeEnd::operatorAsked:
            rig.service().statusDoc = QJsonObject{{"state", "ready"}};
            // disarm() refreshes the status itself, so no clock step is needed. The answer already
            // shows Safe Mode, and the app must not take that for Control Mode ending by itself.
            app.disarm();
            rig.clock.settle();
            break;
        }
        QVERIFY(!app.status()->armed());
        // QTEST reads the expected value from the named column, so "message" needs no QFETCH.
        QTEST(app.message().value_or("(none)"), "message");
        QFETCH(bool, notified);
        QCOMPARE(notices->shown,
                 notified ? QStringList{"Tessil: " + *app.message()} : QStringList());
        rig.clock.advance(2s); // still Safe Mode: nothing more is said
        QCOMPARE(notices->shown.size(), notified ? 1 : 0);
    }

    // Each transition is told once, by name, whoever listens; what stays as it was is no news.
    void newsNamesTransitions_data() {
        QTest::addColumn<bool>("wasArmed");
        QTest::addColumn<bool>("armed");
        QTest::addColumn<bool>("safeAsked");
        QTest::addColumn<bool>("restarted");
        QTest::addColumn<QString>("wasOutage"); // null: none
        QTest::addColumn<QString>("outage");
        QTest::addColumn<QStringList>("told");
        const QString reach = "Couldn't reach Tessil";
        const QString stopping = "Tessil keeps stopping";
        QTest::newRow("Control Mode runs out")
            << true << false << false << false << QString() << QString()
            << QStringList{"ended: Back to Safe Mode — Control Mode ended"};
        QTest::newRow("the service restarted in Safe Mode")
            << true << false << false << true << QString() << QString()
            << QStringList{"ended: Back to Safe Mode — the service restarted"};
        QTest::newRow("Safe Mode asked for")
            << true << false << true << false << QString() << QString() << QStringList();
        // A restart alone is no news: Control Mode is still on after it, so nothing ended.
        QTest::newRow("Control Mode goes on")
            << true << true << false << true << QString() << QString() << QStringList();
        QTest::newRow("Control Mode switched on")
            << false << true << false << false << QString() << QString() << QStringList();
        QTest::newRow("a restart in Safe Mode")
            << false << false << false << true << QString() << QString() << QStringList();
        QTest::newRow("outage begins") << false << false << false << false << QString() << reach
                                       << QStringList{"began: " + reach};
        // Only the step between no outage and an outage counts; a change from one outage text to
        // another does not begin a new one.
        QTest::newRow("outage told in other words")
            << false << false << false << false << reach << stopping << QStringList();
        QTest::newRow("outage ends")
            << false << false << false << false << reach << QString() << QStringList{"over"};
        // Two transitions in one picture are both told, the end of Control Mode first.
        QTest::newRow("Control Mode ends as the outage begins")
            << true << false << false << false << QString() << reach
            << QStringList{"ended: Back to Safe Mode — Control Mode ended", "began: " + reach};
    }
    void newsNamesTransitions() {
        QFETCH(bool, wasArmed);
        QFETCH(bool, armed);
        QFETCH(bool, safeAsked);
        QFETCH(bool, restarted);
        QFETCH(QString, wasOutage);
        QFETCH(QString, outage);
        // The columns mark "no outage" with a null QString; an empty but non-null text would count
        // as an outage.
        const auto orNone = [](const QString& text) {
            return text.isNull() ? std::nullopt : std::optional(text);
        };
        StateNews news;
        QStringList told;
        connect(&news, &StateNews::controlModeEnded, this, [&told](StateNews::ModeEnd why) {
            told << "ended: " + StateNews::modeEndText(why);
        });
        connect(&news, &StateNews::outageBegan, this,
                [&told](const QString& text) { told << "began: " + text; });
        connect(&news, &StateNews::outageEnded, this, [&told] { told << "over"; });
        // The first picture only sets the starting point. It can tell something itself, for
        // example "began" in the rows that start in an outage, so the list is cleared before the
        // picture under test.
        news.see({wasArmed, false, false, orNone(wasOutage)});
        told.clear();
        const StateNews::Picture now{armed, safeAsked, restarted, orNone(outage)};
        news.see(now);
        QTEST(told, "told");
        news.see(now); // shown again after another change: nothing more to tell
        QTEST(told, "told");
    }

    // Between polls the app counts down from the last answer: 100 s less 1.5 s is 98.5. At the 2 s
    // poll its own count would give 98, but the service says 99 and that is what shows.
    void remainingTimeCountsOnBetweenPolls() {
        Rig rig;
        rig.service().statusDoc = controlMode;
        AppState& app = rig.started();
        QCOMPARE(app.applyRemainingNow(), 100.0);
        rig.clock.advance(1500ms);
        QCOMPARE(app.applyRemainingNow(), 98.5);
        QJsonObject later = controlMode;
        later["arming"] = QJsonObject{{"mode", "APPLY"}, {"apply_remaining_s", 99}};
        rig.service().statusDoc = later; // the service's own count wins at each poll
        rig.clock.advance(500ms);
        QCOMPARE(app.applyRemainingNow(), 99.0);
        rig.service().alive = false; // no poll sets it right: it runs out and stays at none
        rig.clock.advance(120s);
        // Far more time has passed than the 99 s that were left; the count stops at 0 and never
        // turns negative.
        QCOMPARE(app.applyRemainingNow(), 0.0);
    }

    // Blank text is valid because it has a meaning: warnings go to the church owner. Spaces around
    // an address are ignored, but one inside it makes it invalid, as does a second address.
    void warningsAddresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("blank: the church owner") << "  " << true;
        QTest::newRow("address") << "av@grace.example" << true;
        QTest::newRow("spaces around") << " av.team+sunday@mail.grace.example " << true;
        QTest::newRow("words") << "not an email" << false;
        QTest::newRow("no domain dot") << "av@grace" << false;
        QTest::newRow("two at signs") << "av@@grace.example" << false;
        QTest::newRow("no name") << "@grace.example" << false;
        QTest::newRow("blank inside") << "av team@grace.example" << false;
        QTest::newRow("empty label") << "av@grace..example" << false;
        QTest::newRow("two addresses") << "a@grace.example, b@grace.example" << false;
    }
    void warningsAddresses() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(AppState::isWarningsAddress(text), valid);
    }

    void warningsAddressThatIsNoEmailIsNotSent() {
        Rig rig;
        AppState& app = rig.started();
        app.setAlertEmail("not an email");
        rig.clock.settle();
        // Only the start of the call is given, so a request would be found whatever address it
        // carried.
        QCOMPARE(rig.service().count(R"(POST /host {"alert_email")"), 0);
        QCOMPARE(app.message(), AppState::notAnEmailText());
    }

    void quitAsksTheServiceAndGivesItUp_data() {
        QTest::addColumn<bool>("started");
        QTest::newRow("started by this program") << true;
        // Someone else's service keeps running.
        QTest::newRow("only attached to") << false;
    }
    // Quitting runs once however often it is asked for. The service is told to quit only if this
    // program started it; in both rows the connection to it is given up.
    void quitAsksTheServiceAndGivesItUp() {
        QFETCH(bool, started);
        Rig rig;
        rig.worker->started = started;
        AppState& app = rig.started();
        int quits = 0;
        rig.onQuit = [&] { ++quits; };
        app.quitEverything();
        app.quitEverything(); // a second close or signal while the first quit runs
        rig.clock.settle();
        QCOMPARE(quits, 1);
        QVERIFY(app.supervisor().stopped());
        QCOMPARE(rig.service().count("POST /quit"), started ? 1 : 0);
        QCOMPARE(rig.worker->disposedWith.size(), 1);
        QCOMPARE(rig.worker->disposedWith[0].get(), rig.worker->nextClient.get());
        const int polls = rig.service().count("GET /status");
        // An exit reported after quitting must start nothing: 10 s would be enough for a reconnect
        // and several polls, yet the count of polls stays the same.
        rig.worker->onExit(0, 100s, {}); // a stopped supervisor ignores exits
        rig.clock.advance(10s);
        QCOMPARE(rig.service().count("GET /status"), polls);
    }

    void connectionsAndConnectorComeFromTheService() {
        Rig rig;
        AppState& app = rig.started();
        // The entry that is not an object is skipped and does not spoil the list, so two of the
        // three remain and c_2 is the second.
        rig.service().replies["GET /connections"] =
            QJsonObject{{"connections", QJsonArray{QJsonObject{{"id", "c_1"}}, "not a record",
                                                   QJsonObject{{"id", "c_2"}}}}};
        rig.service().replies["GET /connector"] =
            QJsonObject{{"connector_url", "https://mcp.example/c/1"}};
        const std::optional<QList<AiConnection>> list = settled(rig.clock, app.connections());
        QVERIFY(list);
        QCOMPARE(list->size(), 2);
        QCOMPARE(list->value(1).id(), QString("c_2"));
        const std::optional<ConnectorInfo> connector = settled(rig.clock, app.connector());
        QVERIFY(connector);
        QCOMPARE(connector->connectorUrl(), QString("https://mcp.example/c/1"));
        rig.service().replies.remove("GET /connections");
        // A failed call would fall back to the earlier list of two, so a size of 0 proves that the
        // call succeeded with an empty list.
        QCOMPARE(settled(rig.clock, app.connections()).value_or(*list).size(), 0);
        QVERIFY(!app.message());
    }

    // A new connection is handed back to the caller and nothing is said, while a revoke is
    // confirmed in the message line.
    void mintIsQuietAndRevokeIsSaid() {
        Rig rig;
        AppState& app = rig.started();
        rig.service().replies["POST /connections"] =
            QJsonObject{{"connection", QJsonObject{{"id", "c_9"}, {"name", "Claude"}}}};
        const std::optional<AiConnection> made = settled(rig.clock, app.mint("Claude", true));
        QVERIFY(made);
        QCOMPARE(made->id(), QString("c_9"));
        QVERIFY(
            rig.service().calls.contains(R"(POST /connections {"name":"Claude","apply":true})"));
        QVERIFY(!app.message());

        rig.service().replies["POST /connections/revoke"] = QJsonObject{{"revoked", true}};
        QCOMPARE(settled(rig.clock, app.revoke("c_9")), std::optional(true));
        QVERIFY(rig.service().calls.contains(R"(POST /connections/revoke {"id":"c_9"})"));
        QCOMPARE(app.message(), QString("Connection revoked"));

        // An answer that does not say it revoked the link is not reported as a revoke.
        rig.clock.advance(5s);
        // The 5 s before this outlast "Connection revoked", which stays for 4 s, so the message
        // checked below can only come from this second call.
        rig.service().replies["POST /connections/revoke"] = QJsonObject{{"revoked", false}};
        QCOMPARE(settled(rig.clock, app.revoke("c_9")), std::optional(false));
        QCOMPARE(app.message(),
                 QString("Couldn't revoke the connection; it may still have access."));
    }

    void failedConnectionCallsGiveNothingAndAreSaid() {
        Rig rig;
        AppState& app = rig.started();
        // Each refusal names its own call, so the message also shows which request was made.
        for (const char* call : {"GET /connections", "GET /connector", "POST /connections",
                                 "POST /connections/revoke"})
            rig.service().refusals[call] = QString("Refused: %1").arg(call);
        QVERIFY(!settled(rig.clock, app.connections()));
        QCOMPARE(app.message(), QString("Refused: GET /connections"));
        QVERIFY(!settled(rig.clock, app.connector()));
        QCOMPARE(app.message(), QString("Refused: GET /connector"));
        QVERIFY(!settled(rig.clock, app.mint("Claude", false)));
        QCOMPARE(app.message(), QString("Refused: POST /connections"));
        // This tests the optional itself: an answer that the link was not revoked gives
        // optional(false) and would not pass here. Only a call that failed gives nothing.
        QVERIFY(!settled(rig.clock, app.revoke("c_1")));
        QCOMPARE(app.message(),
                 QString("Couldn't revoke the connection. Refused: POST /connections/revoke"));
        QVERIFY(!app.busy());
    }

    void triedText_data() {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("expected");
        const QString tail = ": it looked for the Tessil already running on this " +
                             computerWord() +
                             " and started a new one when none answered. It keeps trying by "
                             "itself.";
        // The time shown is never below 30 s, so 10.9 s reads as 30. One attempt is a "try", more
        // are "tries", and with none the brackets are left out.
        QTest::newRow("one try, at least 30 s")
            << 1 << 10 << "Tessil tried for 30 seconds (1 try)" + tail;
        QTest::newRow("no tries") << 0 << 95 << "Tessil tried for 95 seconds" + tail;
        QTest::newRow("several") << 4 << 41 << "Tessil tried for 41 seconds (4 tries)" + tail;
    }
    void triedText() {
        QFETCH(int, attempts);
        QFETCH(int, seconds);
        QFETCH(QString, expected);
        // The extra 900 ms check that seconds are cut, not rounded: 41.9 s has to read as 41.
        // AppState:: is needed because this slot has the same name and takes no arguments.
        QCOMPARE(AppState::triedText(attempts, milliseconds(seconds * 1000 + 900)), expected);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc file included after
// it is required because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestAppState)
#include "test_app_state.moc"
