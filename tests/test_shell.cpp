/*
 * Drives the application's root view and main window through startup, routing, failure and retry,
 * and checks what a user would see. The app tests set up a Rig with a scripted service, worker and
 * clock, build a TessilApp on it, move the clock by hand and then read the screen or a named
 * control. Order matters: the service document and worker failure are set before the time that
 * should reveal them is let pass. The rig is declared before the root view, so it is destroyed
 * after it.
 */
#include "main_app.h"
#include "main_screens.h"
#include "main_window.h"
#include "platform/app_log.h"
#include "support/app_rig.h"
#include "support/find.h"
#include "theme/suite_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QTest>
#include <QTimeZone>

namespace {
// The identifier of the screen the root view shows now.
QString shownScreen(TessilApp& root) {
    // The cast is unchecked, so the root's layout has to be a QStackedLayout with a current
    // widget.
    auto* stack = static_cast<QStackedLayout*>(root.layout());
    QWidget* current = stack->currentWidget();
    // The fatal screen is recognised by its label and tested first, so the result carries the
    // message too: callers compare a prefix or the full text. Other screens give their object
    // name.
    if (auto* fatal = current->findChild<QLabel*>("fatal"))
        return "fatal: " + fatal->text();
    return current->objectName();
}
} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    // The null string in the last row stands for a variable that is not set, as opposed to one set
    // to some value.
    void previewFlag_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("preview");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("unset") << QString() << false;
    }
    void previewFlag() {
        QFETCH(QString, value);
        QFETCH(bool, preview);
        // Built empty here, so a variable set in the shell that runs the tests cannot change the
        // result.
        QProcessEnvironment environment;
        if (!value.isNull())
            environment.insert("VQTESSIL_PREVIEW", value);
        QCOMPARE(isPreviewBuild(environment), preview);
        QCOMPARE(windowTitle(preview), preview ? QString("Tessil Preview") : QString("Tessil"));
    }

    void routing_data() {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<QString>("screen");
        QTest::newRow("ready") << QJsonObject{{"state", "ready"}} << "main-screen";
        QTest::newRow("needs setup") << QJsonObject{{"needs_setup", true}} << "first-run";
        QTest::newRow("terms changed") << QJsonObject{{"terms_current", false}} << "terms-screen";
        // Only an explicit false leads to the terms screen; null is not read as false and goes on
        // to the main screen.
        QTest::newRow("terms null")
            << QJsonObject{{"terms_current", QJsonValue()}} << "main-screen";
    }
    void routing() {
        QFETCH(QJsonObject, status);
        QFETCH(QString, screen);
        Rig rig;
        rig.service().statusDoc = status;
        TessilApp root(rig.build(), rig.clock, false);
        // Lets the status answer arrive. The splash must still hold: 2399 ms later it is there,
        // and one more millisecond, 2400 in total, brings the routed screen.
        rig.clock.settle();
        QVERIFY(rig.app->status());
        QCOMPARE(shownScreen(root), QString("splash")); // the service answered quickly
        rig.clock.advance(2399ms);
        QCOMPARE(shownScreen(root), QString("splash"));
        rig.clock.advance(1ms);
        QCOMPARE(shownScreen(root), screen);
    }

    void reducedMotionShortensTheSplash() {
        Rig rig;
        TessilApp root(rig.build(), rig.clock, true);
        // Well short of the 2400 ms that the animated splash takes.
        rig.clock.advance(900ms);
        QCOMPARE(shownScreen(root), QString("main-screen"));
    }

    void themeChangeFadesUnlessMotionIsReduced_data() {
        QTest::addColumn<bool>("reducedMotion");
        QTest::newRow("animated") << false;
        QTest::newRow("reduced motion") << true;
    }
    void themeChangeFadesUnlessMotionIsReduced() {
        QFETCH(bool, reducedMotion);
        Rig rig;
        TessilApp root(rig.build(), rig.clock, reducedMotion);
        root.show();
        rig.clock.settle();
        // No fade exists before the change, so one found afterwards comes from setThemeMode.
        QVERIFY(!root.findChild<QWidget*>("theme-fade"));
        rig.app->setThemeMode(ThemeMode::dark);
        // Checked with no time let pass: the new palette applies at once in both rows, and the
        // fade only covers the switch.
        QCOMPARE(qApp->palette().color(QPalette::Window),
                 suitePalette(true).color(QPalette::Window));
        QCOMPARE(root.findChild<QWidget*>("theme-fade") != nullptr, !reducedMotion);
        // QTRY_VERIFY runs the real event loop until the fade is gone or its timeout ends;
        // rig.clock is not moved here. With reduced motion it passes straight away.
        QTRY_VERIFY(!root.findChild<QWidget*>("theme-fade"));
    }

    // "Try again" stays on the fatal screen, trying, while the service is still failing: no
    // other screen shows in between.
    void tryAgainShowsItIsTryingUntilTheAttemptEnds() {
        Rig rig;
        // Makes the screen before the failure first-run, so a slip back to it during the retry
        // would show up in the samples.
        rig.service().statusDoc = QJsonObject{{"needs_setup", true}};
        bool initDone = false;
        TessilApp root(rig.build(), rig.clock, false, [&] { initDone = true; });
        rig.clock.advance(3s);
        QVERIFY(initDone);
        QCOMPARE(shownScreen(root), QString("first-run"));
        // Three quick exits in a row are what turns a running app to the fatal screen.
        for (int i = 0; i < 3; ++i)
            rig.worker->onExit(2, 1s, {"fatal: no console"});
        // 29 characters are "fatal: " (7) plus "Tessil keeps stopping " (22); the rest of the
        // message is left open.
        QCOMPARE(shownScreen(root).left(29), QString("fatal: Tessil keeps stopping "));

        rig.worker->tail.clear();
        rig.worker->failWith = "cannot start";
        rig.service().alive = false;
        auto* retry = control<QPushButton>(&root, "fatal-retry");
        retry->click();
        QStringList seen;
        for (int second = 0; second < 40; ++second) {
            // Sampled before the clock moves, so the first entry is the state right after the
            // click. Six characters keep just "fatal:", so a changed message is no difference,
            // while first-run would add "first-" to the list.
            seen << shownScreen(root).left(6);
            rig.clock.advance(1s);
        }
        seen.removeDuplicates();
        QCOMPARE(seen, QStringList{"fatal:"});
        QCOMPARE(shownScreen(root), "fatal: " + *rig.app->fatal()); // the failed attempt
        // Looked up afresh, so the checks do not rest on the earlier pointer if the screen was
        // rebuilt during the attempt.
        retry = control<QPushButton>(&root, "fatal-retry");
        QVERIFY(retry->isEnabled());
        QCOMPARE(retry->text(), QString("Try again"));
    }

    void tryAgainThatWorksLeavesWhenTheServiceStaysUp() {
        Rig rig;
        TessilApp root(rig.build(), rig.clock, false);
        rig.clock.advance(3s);
        for (int i = 0; i < 3; ++i)
            rig.exitQuickly();
        auto* retry = control<QPushButton>(&root, "fatal-retry");
        retry->click();
        // The button reacts within the click itself, before the clock moves, which rules out a
        // second click on it.
        QVERIFY(!retry->isEnabled());
        QCOMPARE(retry->text(), QString("Trying…"));
        rig.clock.advance(9s); // up, but not yet for long enough to count as well
        QVERIFY(shownScreen(root).startsWith("fatal: "));
        // 12 seconds after the click in all, so the wait for a steady service ends somewhere
        // between 9 and 12.
        rig.clock.advance(3s);
        QCOMPARE(shownScreen(root), QString("main-screen"));
    }

    void fatalControlsStayWhenDetailsOpen() {
        Rig rig;
        rig.worker->failWith = "Last error: spawn failed\nline two\nline three";
        TessilApp root(rig.build(), rig.clock, false);
        root.resize(860, 720);
        root.show();
        rig.clock.advance(30s);
        QVERIFY(shownScreen(root).startsWith("fatal: "));
        // Position of a control in the root's coordinates. Opening the details can post layout
        // work that posts more, so events are processed three times before the position is read;
        // otherwise it could be the old one.
        auto placeOf = [&](const QString& id) {
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            return control<QWidget>(&root, id)->mapTo(&root, QPoint(0, 0));
        };
        const QPoint retry = placeOf("fatal-retry");
        const QPoint details = placeOf("fatal-details");
        control<QPushButton>(&root, "fatal-details")->click();
        QVERIFY(control<QWidget>(&root, "fatal-raw")->isVisible());
        QCOMPARE(placeOf("fatal-retry"), retry);
        QCOMPARE(placeOf("fatal-details"), details);
        QVERIFY(retry.y() > 100); // the card still sits in the middle of the window
        control<QPushButton>(&root, "fatal-details")->click();
        QCOMPARE(placeOf("fatal-retry"), retry);
    }

    void windowTitleSaysControlMode() {
        Rig rig;
        rig.service().statusDoc =
            QJsonObject{{"state", "ready"},
                        {"arming", QJsonObject{{"mode", "APPLY"}, {"apply_remaining_s", 60}}}};
        QWidget window;
        window.setWindowTitle("Tessil");
        // The window owns the root view and is declared after the rig, so both go before the rig
        // does. Reduced motion lets one second be enough to reach the main screen.
        auto* root = new TessilApp(rig.build(), rig.clock, true, {}, &window);
        rig.clock.advance(1s);
        QCOMPARE(root->route(), TessilApp::Route::main);
        QCOMPARE(window.windowTitle(), QString("Tessil — Control Mode"));
        rig.service().statusDoc = QJsonObject{{"state", "ready"}};
        // Nothing tells the app of the new document; within these two seconds it reads the status
        // again and drops the suffix.
        rig.clock.advance(2s);
        QCOMPARE(window.windowTitle(), QString("Tessil"));
    }

    void fatalDetailsAndCopy() {
        Rig rig;
        // The service's error output may hold its token: neither shown nor copied as it is.
        AppLog::instance().addSecret("tok-3f9a2c71");
        rig.worker->failWith = "Last error: spawn failed, token tok-3f9a2c71";
        TessilApp root(rig.build(), rig.clock, false);
        rig.clock.advance(30s);
        QVERIFY(shownScreen(root).startsWith("fatal: Couldn't start Tessil."));
        auto* details = control<QPushButton>(&root, "fatal-details");
        auto* raw = control<QLabel>(&root, "fatal-raw");
        QCOMPARE(details->text(), QString("See details"));
        // isVisibleTo asks whether the label would show if the root did. The root is never shown
        // here, so isVisible would be false throughout.
        QVERIFY(!raw->isVisibleTo(&root));
        details->click();
        QCOMPARE(details->text(), QString("Hide details"));
        QVERIFY(raw->isVisibleTo(&root));
        QCOMPARE(raw->text(), QString("Last error: spawn failed, token [redacted]"));
        QVERIFY(control<QLabel>(&root, "fatal-tried")->text().startsWith("Tessil tried for 30"));

        control<QPushButton>(&root, "fatal-copy")->click();
        const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
        QCOMPARE(lines.value(0), QString("Couldn't start Tessil. Quit any other copy of Tessil, "
                                         "then Try again."));
        QVERIFY(lines.value(1).startsWith("Tessil tried for 30 seconds"));
        QCOMPARE(lines.value(2), QString("Last error: spawn failed, token [redacted]"));
        QCOMPARE(lines.value(3), QString("Tessil version: unknown"));
        QVERIFY(lines.value(4).startsWith("OS: "));
        QVERIFY(lines.value(5).startsWith("Time: ") && lines.value(5).endsWith("Z"));
        // The time comes from the rig's clock, which has not moved since the click, so the match
        // is exact to the millisecond.
        QCOMPARE(lines.value(5), "Time: " + rig.clock.now().toUTC().toString(Qt::ISODateWithMs));
        auto* notice = control<QLabel>(&root, "notice");
        QCOMPARE(notice->text(), QString("Details copied"));
        QVERIFY(notice->isVisibleTo(&root));
        rig.clock.advance(4s);
        QVERIFY(!notice->isVisibleTo(&root));
    }

    // Ctrl+W closes by the window's close rule, Ctrl+Q quits; both ask the leave check first.
    // The place and size come back in the next run.
    void windowKeysAndPlace() {
        auto prefs = std::make_shared<MemoryPreferences>();
        int closes = 0;
        int quits = 0;
        // Captured by reference in the leave check, so changing it later changes the answer
        // without setting the check again.
        bool mayLeave = false;
        const QRect place(120, 90, 700, 600);
        {
            // Lives in its own block: its place has to be in the shared preferences by the time it
            // is destroyed, for the next windows to read.
            MainWindow window(
                "Tessil", [&] { ++closes; }, [&] { ++quits; }, prefs);
            window.setLeaveCheck([&]() -> QCoro::Task<bool> { co_return mayLeave; });
            window.setContent(new QWidget);
            window.show();
            // Key shortcuts work in the active window, so the key clicks below need it active
            // first.
            QVERIFY(QTest::qWaitForWindowActive(&window));
            window.setGeometry(place);
            QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QCOMPARE(closes + quits, 0); // unsaved edits, say
            mayLeave = true;
            QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
            QCOMPARE(closes, 1);
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            QCOMPARE(quits, 1);
            QVERIFY(!window.menuBar()->isVisible()); // a tray offers Quit
            window.setMenuShown(true);
            QVERIFY(window.menuBar()->isVisible());
        }
        {
            // A run that never shows its window leaves the place as it was.
            MainWindow hidden(
                "Tessil", [] {}, {}, prefs);
            QCOMPARE(hidden.geometry(), place);
            // This move must not be stored; the next window, which expects the old place, proves
            // it.
            hidden.move(0, 0);
        }
        MainWindow again(
            "Tessil", [] {}, {}, prefs);
        QCOMPARE(again.geometry(), place);
        // Kept on a screen that has gone (a monitor unplugged since): back on one there is.
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        again.setGeometry(QRect(9000, 7000, 700, 600));
        // Hiding has to store the place, as this window still exists when the next one reads it.
        again.hide();
        MainWindow moved(
            "Tessil", [] {}, {}, prefs);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Any overlap with the primary screen is enough; the exact place is left open, and a
        // failure prints it.
        QVERIFY2(screen.intersects(moved.geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y())));
    }

    void reportWithoutDetailOrVersion() {
        // Without a detail the report has four lines, not the six or more of a full copy: the
        // version moves up from index 3 to 1 and the time from 5 to 3.
        const QString report = FatalScreen::report(
            QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC), std::nullopt, "Text", QString());
        const QStringList lines = report.split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[1], QString("Tessil version: unknown"));
        QCOMPARE(lines[3], QString("Time: 2026-03-01T09:30:00.000Z"));
    }

    void splashSaysWhenJustUpdated() {
        Rig rig;
        // An earlier version on record marks this run as the first after an update. Startup then
        // gets more patience: after 60 seconds of failure the splash still stands, where other
        // runs here are on the fatal screen after 30.
        rig.prefs->values["last_app_version"] = "1.0.0";
        rig.worker->failWith = "down";
        TessilApp root(rig.build(), rig.clock, false);
        rig.clock.advance(60s);
        QCOMPARE(shownScreen(root), QString("splash"));
        QCOMPARE(control<QLabel>(&root, "splash-message")->text(),
                 QString("Tessil just updated — starting up…"));
    }
};

// Supplies main with a QApplication and runs the private slots. The moc file is included after it
// because a Q_OBJECT class defined in a source file needs its generated code in the same unit.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
