#include "support/app_rig.h"
#include "support/fake_sleep_watch.h"

#include <QRegularExpression>
#include <QTest>

// A running app whose service stopped answering, then two hours went by: the sleep.
struct Slept : Rig {
    FakeSleepWatch watch;
    Slept() {
        started();
        QObject::connect(&watch, &SleepWatch::woke, app.get(), &AppState::woke);
        service().alive = false;
        clock.advance(2h + 700ms); // off the poll rhythm, so a rhythm kept from before shows
    }
    int polls() { return service().count("GET /status"); }
};

class TestWake : public QObject {
    Q_OBJECT
private slots:
    void wakePollsAtOnceAndRestartsTheRhythm() {
        Slept rig;
        QVERIFY(rig.app->fatal()); // the sleep's unreachable period tripped it
        rig.service().alive = true;
        const int before = rig.polls();
        rig.watch.wake();
        QVERIFY(rig.polls() > before);
        QVERIFY(!rig.app->fatal());
        QVERIFY(rig.app->status());
        const int woke = rig.polls();
        rig.clock.advance(1999ms);
        QCOMPARE(rig.polls(), woke);
        rig.clock.advance(1ms);
        QCOMPARE(rig.polls(), woke + 1);
        rig.clock.advance(2s);
        QCOMPARE(rig.polls(), woke + 2);
    }

    // The service answers again only 10 s after the wake.
    void serviceBackSoonAfter_data() {
        QTest::addColumn<bool>("woke");
        QTest::addColumn<bool>("fatalMeanwhile");
        QTest::newRow("wake signal") << true << false;
        QTest::newRow("no wake signal") << false << true;
    }
    void serviceBackSoonAfter() {
        QFETCH(bool, woke);
        QFETCH(bool, fatalMeanwhile);
        Slept rig;
        if (woke)
            rig.watch.wake();
        QCOMPARE(bool(rig.app->fatal()), fatalMeanwhile);
        rig.clock.advance(10s);
        QCOMPARE(bool(rig.app->fatal()), fatalMeanwhile);
        rig.service().alive = true;
        rig.clock.advance(2s);
        QVERIFY(!rig.app->fatal());
    }

    void stillDownCountsFromTheWake() {
        Slept rig;
        const int connects = rig.worker->connects;
        rig.watch.wake();
        QCOMPARE(rig.worker->connects, connects + 1); // no waiting out the sleep's backoff
        rig.clock.advance(29s);
        QVERIFY(!rig.app->fatal());
        rig.clock.advance(30s);
        QVERIFY(rig.app->fatal());
        const auto seconds = QRegularExpression("for (\\d+) seconds").match(*rig.app->tried());
        QVERIFY(seconds.hasMatch());
        QVERIFY2(seconds.captured(1).toInt() < 60, qPrintable(*rig.app->tried()));
    }
};

QTEST_GUILESS_MAIN(TestWake)
#include "test_wake.moc"
