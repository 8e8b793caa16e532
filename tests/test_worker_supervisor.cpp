/*
 * Drives a worker supervisor on virtual time and checks its retry delays, its count of short
 * worker runs and the effect of stop, resume and nudge. All cases but the last use a Rig, whose
 * reconnect action notes the second it ran at and reports the outcome set in succeed. Advancing
 * the clock runs the retries that fall due, so results can be compared right after the call. The
 * last case brings its own action, which suspends, to catch overlapping runs.
 */
#include "support/fake_clock.h"
#include "worker/worker_supervisor.h"

#include <QTest>

using namespace std::chrono_literals;

// A supervisor on virtual time whose reconnect action records when it ran.
struct Rig {
    // Declaration order matters: origin and the supervisor both use the clock, so it has to be
    // built before them and destroyed after them.
    FakeClock clock;
    bool succeed = false;
    QList<qint64> runsAt; // seconds since the start
    QDateTime origin = clock.now();
    WorkerSupervisor supervisor{[this]() -> QCoro::Task<bool> {
                                    runsAt << origin.secsTo(clock.now());
                                    co_return succeed;
                                },
                                clock};
};

class TestWorkerSupervisor : public QObject {
    Q_OBJECT
private slots:
    void failedAttemptsBackOff() {
        Rig rig;
        rig.supervisor.nudge();
        rig.clock.advance(60s);
        // The delays after each failure are 1, 2, 5 and then 10 s, which repeats: 0+1=1, 1+2=3,
        // 3+5=8, 8+10=18, and so on to 58.
        QCOMPARE(rig.runsAt, (QList<qint64>{0, 1, 3, 8, 18, 28, 38, 48, 58}));
    }

    void goodPollResetsTheBackoff() {
        Rig rig;
        rig.supervisor.nudge();
        rig.clock.advance(8s); // runs at 0, 1, 3 and 8 s: the next delay would be 10 s
        rig.supervisor.healthy();
        rig.supervisor.stop(); // drop the pending retry
        rig.supervisor.resume();
        rig.runsAt.clear();
        rig.supervisor.schedule();
        rig.clock.advance(1s);
        // Times still count from the rig's start, so a delay back at 1 s shows up as 8+1=9.
        QCOMPARE(rig.runsAt, (QList<qint64>{9}));
    }

    void quickExitsSlowToOnceAMinute() {
        Rig rig;
        rig.succeed = true;
        for (int i = 0; i < 3; ++i) {
            rig.supervisor.connected();
            rig.supervisor.exited(5s);
            rig.clock.advance(rig.supervisor.nextDelay()); // the retry reconnects
        }
        QCOMPARE(rig.supervisor.quickExits(), 3);
        QCOMPARE(rig.supervisor.nextDelay(), 60s);
        const int attempt = rig.supervisor.attempt();
        rig.supervisor.exited(5s);
        rig.clock.advance(59s);
        // A retry that came too early would already be counted here, and the comparison after the
        // last second would then fail.
        const int runs = rig.runsAt.size();
        rig.clock.advance(1s);
        QCOMPARE(rig.runsAt.size(), runs + 1);
        QCOMPARE(rig.supervisor.attempt(), attempt); // the slow delay does not advance it
    }

    void exitsAfterLongerRunsReset_data() {
        QTest::addColumn<int>("ranForS");
        QTest::addColumn<int>("quickExits");
        QTest::addColumn<int>("attempt");
        // The attempt of 4 comes from the four failed runs in the test body. Two quick exits
        // precede the row's own, which makes the 5 s row the third.
        QTest::newRow("45 s resets quick exits only") << 45 << 0 << 4;
        QTest::newRow("60 s resets both") << 60 << 0 << 0;
        QTest::newRow("5 s is a third quick exit") << 5 << 3 << 4;
    }
    void exitsAfterLongerRunsReset() {
        QFETCH(int, ranForS);
        QFETCH(int, quickExits);
        QFETCH(int, attempt);
        Rig rig;
        rig.supervisor.nudge();
        rig.clock.advance(8s); // failed runs at 0, 1, 3 and 8 s: a retry is pending
        rig.supervisor.exited(2s);
        rig.supervisor.exited(2s);
        rig.supervisor.exited(milliseconds(ranForS * 1000));
        QCOMPARE(rig.supervisor.quickExits(), quickExits);
        QCOMPARE(rig.supervisor.attempt(), attempt);
    }

    void stopIgnoresExitsAndNudgeRunsAtOnce() {
        Rig rig;
        rig.supervisor.stop();
        rig.supervisor.exited(1s);
        QVERIFY(!rig.supervisor.retryPending());
        QCOMPARE(rig.supervisor.quickExits(), 0);

        rig.supervisor.resume();
        rig.supervisor.schedule();
        QVERIFY(rig.supervisor.retryPending());
        rig.supervisor.nudge();
        // The clock has not moved, so this run came from the nudge itself and not from the pending
        // retry.
        QCOMPARE(rig.runsAt, (QList<qint64>{0}));
        QVERIFY(rig.supervisor.retryPending()); // the failed run scheduled the next one
    }

    void nudgeWhileRunningDoesNotRunTwice() {
        FakeClock clock;
        int runs = 0;
        std::optional<bool> second;
        WorkerSupervisor* self = nullptr;
        WorkerSupervisor supervisor(
            [&]() -> QCoro::Task<bool> {
                ++runs;
                auto wait = clock.sleep(1s);
                co_await std::move(wait);
                co_return true;
            },
            clock);
        self = &supervisor;
        supervisor.nudge();
        auto again = [&]() -> QCoro::Task<> { second = co_await self->nudge(); };
        again();
        // The first run is still asleep, so the second nudge must finish at once with false; an
        // unset value would mean it was waiting.
        QCOMPARE(second, std::optional(false));
        clock.advance(1s);
        QCOMPARE(runs, 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkerSupervisor)
#include "test_worker_supervisor.moc"
