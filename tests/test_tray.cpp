/*
 * Drives the tray icon, its menu, its notices and the close rule of the main window against a
 * scripted service and a hand-moved clock. The tests set the service's status document, let the
 * clock settle or advance so the application reads it, and then compare what the tray shows or
 * which requests reached the service. The table tests call the menu and tooltip functions
 * directly, while the others build a whole application state with a window and a tray controller.
 * One test uses a real X tray instead, so main starts a private X server and tray host before Qt
 * connects to a display. Without those two programs that test is skipped and the rest still run.
 */
#include "platform/desktop_notifier.h"
#include "support/app_rig.h"
#include "tray.h"
#include "wording/language.h"

#include <QAction>
#include <QApplication>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Ready, and allowed to apply: the state in which the menu's switch to Control Mode is enabled.
// Rows that need a variant change one key of this document.
const QJsonObject safeMode{{"state", "ready"},
                           {"arming", QJsonObject{{"mode", "ADVISORY"}, {"can_apply", true}}}};
// The 125 seconds left are what the tests expect to read as 2:05 (2 × 60 + 5), so changing the
// number changes the expected labels too.
const QJsonObject controlMode{
    {"state", "ready"},
    {"arming", QJsonObject{{"mode", "APPLY"}, {"can_apply", true}, {"apply_remaining_s", 125}}}};
// Holds no arming object, so it says nothing about a mode even though the state is ready.
const QJsonObject needsSetup{{"state", "ready"}, {"needs_setup", true}};

// The document is taken by value, so changing it leaves the shared constants as they are for the
// other rows.
QJsonObject with(QJsonObject doc, const QString& key, const QJsonValue& value) {
    doc[key] = value;
    return doc;
}
// toObject() returns a copy of the nested object, so the changed arming has to be written back
// into the document. The other arming keys are kept: withArming(controlMode, "can_apply", false)
// still has its 125 seconds.
QJsonObject withArming(QJsonObject doc, const QString& key, const QJsonValue& value) {
    QJsonObject arming = doc["arming"].toObject();
    arming[key] = value;
    doc["arming"] = arming;
    return doc;
}

// "key|label|on", "key|label|off", or "-" for a separator.
QStringList rows(const QList<TrayMenuItem>& items) {
    QStringList out;
    // The three-argument arg() fills the places in one pass, so a label that itself held "%3"
    // would not be filled in a second time.
    for (const TrayMenuItem& item : items)
        out << (item.separator ? QStringLiteral("-")
                               : QStringLiteral("%1|%2|%3")
                                     .arg(item.key, item.label, item.enabled ? "on" : "off"));
    return out;
}

// Stands in for the desktop's notices and keeps them as "title: text" in order of arrival, so a
// test can compare the whole list and would notice a repeated one.
class NoticesSeen : public DesktopNotifier {
public:
    QStringList shown;
    void show(const QString& title, const QString& text) override { shown << title + ": " + text; }
};

// A service that switches its mode when asked to.
class SwitchingService : public FakeWorkerClient {
public:
    // Not a coroutine itself, since it awaits nothing: the document is swapped as soon as call()
    // is invoked, before the base class handles the request. Other requests pass through and leave
    // the mode alone.
    QCoro::Task<QJsonObject> call(QByteArray method, QString path, std::optional<JsonBody> body,
                                  std::optional<milliseconds> limit, Shape shape) override {
        if (method == "POST" && (path == "/arm" || path == "/disarm"))
            statusDoc = path == "/arm" ? controlMode : safeMode;
        return FakeWorkerClient::call(method, path, std::move(body), limit, shape);
    }
};

// The tray with its window on a rig, wired as start-up wires it.
struct TrayRig {
    Rig rig;
    QWidget window;
    std::shared_ptr<NoticesSeen> notices = std::make_shared<NoticesSeen>();
    std::optional<bool> trayAvailable = true; // none: the desktop's own answer
    // Counts runs of the quit hook, set in build(), so a test can tell one quit from two without
    // ending the process.
    int quits = 0;
    int updates = 0;
    // Declared last so that it is destroyed first, while the window, the notices and the
    // application state it was built on still exist.
    std::unique_ptr<TrayController> tray;

    // Creates the application state and the tray but initialises neither, so a test can set the
    // window's state or replace the tray in between. The hooks capture this rig's address, so the
    // rig must stay where it was built.
    TrayController& build(bool quiet = true, UpdateMenu update = UpdateMenu::none) {
        AppState& app = rig.build();
        TraySetup setup;
        setup.quietStart = quiet;
        setup.notifier = notices;
        // The value is read again at each call, so a test may change it after building and the
        // tray sees the new answer. Emptying it is different: that has to happen before building,
        // because the hook dereferences it.
        if (trayAvailable)
            setup.trayAvailable = [this] { return *trayAvailable; };
        // With UpdateMenu::none both update hooks stay unset, as in a setup that has no updater.
        if (update != UpdateMenu::none) {
            setup.updateMenu = [update] { return update; };
            setup.operatorUpdate = [this] { ++updates; };
        }
        tray = std::make_unique<TrayController>(app, window, std::move(setup));
        rig.onQuit = [this] { ++quits; };
        return *tray;
    }
    // Start-up's order: the state's first attempt, then the tray.
    TrayController& started(bool quiet = true, UpdateMenu update = UpdateMenu::none) {
        build(quiet, update);
        rig.app->init();
        rig.clock.settle();
        tray->init();
        return *tray;
    }
    // Finds the entry by object name, such as "tray-arm" for "arm", and gives null when the menu
    // has no such entry. Ask again after a status change instead of keeping the pointer, since the
    // menu may have been rebuilt.
    QAction* action(const QString& key) const {
        return tray->menu().findChild<QAction*>("tray-" + key);
    }
};

// Xvfb on a display of its own with a tray host on it, up before the application connects.
class TrayDesktop {
public:
    // Any early return leaves host_ at -1, so up() answers false and the test that needs the tray
    // skips itself. When the cause is not a missing program, missing_ stays empty and the skip
    // message says that the host did not start.
    TrayDesktop() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        const QString trayer = QStandardPaths::findExecutable("trayer");
        if (xvfb.isEmpty() || trayer.isEmpty()) {
            missing_ = xvfb.isEmpty() ? "Xvfb" : "trayer";
            return;
        }
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        // Xvfb picks a free display itself and writes its number to this descriptor. The child
        // inherits it under the same number, because pipe() does not mark its descriptors
        // close-on-exec.
        const QByteArray fd = QByteArray::number(pipeFds[1]);
        screen_ = spawn(xvfb, {"-displayfd", fd, "-nolisten", "tcp", "-screen", "0", "800x600x24"});
        // The parent's copy of the write end must go before reading. While it stayed open, an Xvfb
        // that died without a word would never give end of file and the read below would block for
        // good.
        close(pipeFds[1]);
        QByteArray number;
        char c;
        // Reads up to the newline, so "7\n" gives "7" and later the display ":7". A failed fork
        // skips the loop, and end of file ends it.
        while (screen_ > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeFds[0]);
        // No digits means that Xvfb ended, or never started, before it had a display to offer. The
        // environment is then still untouched.
        if (number.isEmpty())
            return;
        qputenv("DISPLAY", ":" + number);
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The tray under test is the X one, whatever bus the session has.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        // Started after DISPLAY is set, because execv hands on the current environment and the
        // host has to land on the new screen.
        host_ = spawn(trayer, {"--edge", "top", "--align", "right", "--widthtype", "request",
                               "--height", "32"});
    }
    ~TrayDesktop() {
        // The tray host goes first, while its display is still there. The check for a positive pid
        // matters: kill() with -1 would signal every process the user may signal.
        for (pid_t pid : {host_, screen_})
            if (pid > 0) {
                kill(pid, SIGTERM);
                // Waits for the child to end, so no zombie is left and the X server does not lose
                // its display's clients in the middle of their shutdown.
                waitpid(pid, nullptr, 0);
            }
    }
    // Says that the host was forked, not that its tray is ready, so the test still waits for Qt to
    // report a system tray.
    bool up() const { return host_ > 0; }
    QString missing() const { return missing_; }

private:
    // The arguments are taken by value because execv wants writable char pointers; they point into
    // this function's own copies, which live until the child has called execv. The list is built
    // before the fork, so the child has no memory to allocate.
    static pid_t spawn(const QString& program, QList<QByteArray> arguments) {
        const QByteArray path = program.toLocal8Bit();
        std::vector<char*> argv{const_cast<char*>(path.data())};
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Tied to the test's life: a run that ends early (-functions, a crash) takes them along.
        const pid_t parent = getpid();
        // The parent's pid is noted before the fork because the death signal covers only a parent
        // that dies after prctl(). If it was gone by then, getppid() already gives another pid.
        // The setting survives execv, so it holds for the started program.
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1); // the test ended before the line above
            execv(path.data(), argv.data());
            // Reached when execv fails. _exit() leaves out the exit handlers and buffered output
            // that the child copied from the test process. The parent still gets a positive pid,
            // so a failed start shows up later, as silence on the pipe or a tray that never
            // appears.
            _exit(127);
        }
        // A failed fork gives -1 here, the same value the members start with, so the checks for a
        // positive pid cover both cases.
        return pid;
    }

    pid_t screen_ = -1;
    pid_t host_ = -1;
    QString missing_;
};

// Points at the object that main keeps on its stack and does not own it. It is set before the
// tests run.
TrayDesktop* desktop = nullptr;
} // namespace

// Lets the two enums be columns of the data tables. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(UpdateMenu)
Q_DECLARE_METATYPE(ServiceLink)

class TestTray : public QObject {
    Q_OBJECT
private slots:
    // The expected lists fix the order as well as the wording: the status line comes first and is
    // never enabled, and quit comes last behind a separator.
    void menuItems_data() {
        QTest::addColumn<QJsonObject>("status"); // empty: no status yet
        QTest::addColumn<UpdateMenu>("update");
        QTest::addColumn<QStringList>("items");
        // Ends in a separator, so whatever is appended, an update entry or quit, falls into the
        // last group.
        const QStringList safeArm{"open|Open Tessil|on", "arm|Switch to Control Mode…|on", "-"};
        const QStringList quit{"quit|Quit Tessil|on"};
        QTest::newRow("no status")
            << QJsonObject() << UpdateMenu::none << QStringList{"status|Starting…|off",
                                                                "-",
                                                                "open|Open Tessil|on",
                                                                "arm|Switch to Control Mode…|off",
                                                                "-",
                                                                "quit|Quit Tessil|on"};
        QTest::newRow("safe mode")
            << safeMode << UpdateMenu::none
            << QStringList{"status|Demo board · Safe Mode|off", "-"} + safeArm + quit;
        QTest::newRow("control mode")
            << controlMode << UpdateMenu::none
            << QStringList{"status|Demo board · Control Mode · 2:05 left|off",
                           "-",
                           "open|Open Tessil|on",
                           "arm|Back to Safe Mode|on",
                           "-",
                           "quit|Quit Tessil|on"};
        QTest::newRow("may not apply, safe")
            << withArming(safeMode, "can_apply", false) << UpdateMenu::none
            << QStringList{"status|Demo board · Safe Mode|off", "-", "open|Open Tessil|on",
                           "arm|Switch to Control Mode…|off",   "-", "quit|Quit Tessil|on"};
        // The way back to Safe Mode is never greyed while the service says Control Mode.
        QTest::newRow("may not apply, control")
            << withArming(controlMode, "can_apply", false) << UpdateMenu::none
            << QStringList{"status|Demo board · Control Mode · 2:05 left|off",
                           "-",
                           "open|Open Tessil|on",
                           "arm|Back to Safe Mode|on",
                           "-",
                           "quit|Quit Tessil|on"};
        // An unreachable console changes the words of the status line but leaves the way back
        // enabled, because the service itself still answers.
        QTest::newRow("console unreachable, control")
            << with(controlMode, "state", "error") << UpdateMenu::none
            << QStringList{
                   "status|Can't reach the board (Demo board) · Control Mode · 2:05 left|off",
                   "-",
                   "open|Open Tessil|on",
                   "arm|Back to Safe Mode|on",
                   "-",
                   "quit|Quit Tessil|on"};
        // can_apply is still true here, so it is the state alone that greys the switch to Control
        // Mode.
        QTest::newRow("not ready")
            << with(safeMode, "state", "reconnecting") << UpdateMenu::none
            << QStringList{"status|Reconnecting to the console… · Safe Mode|off",
                           "-",
                           "open|Open Tessil|on",
                           "arm|Switch to Control Mode…|off",
                           "-",
                           "quit|Quit Tessil|on"};
        QTest::newRow("new terms")
            << with(safeMode, "terms_current", false) << UpdateMenu::none
            << QStringList{"status|Demo board · Safe Mode|off", "-", "terms|Accept new terms…|on"} +
                   safeArm + quit;
        // The two updater rows share the key "update" and differ in label, so one click handler
        // can serve both.
        QTest::newRow("updater, nothing waiting")
            << safeMode << UpdateMenu::check
            << QStringList{"status|Demo board · Safe Mode|off", "-"} + safeArm +
                   QStringList{"update|Check for Updates…|on"} + quit;
        QTest::newRow("update waiting")
            << safeMode << UpdateMenu::ready
            << QStringList{"status|Demo board · Safe Mode|off", "-"} + safeArm +
                   QStringList{"update|Restart to Update|on"} + quit;
    }
    void menuItems() {
        QFETCH(QJsonObject, status);
        QFETCH(UpdateMenu, update);
        // An empty document means that no status has arrived, which is a different input from a
        // status with nothing in it.
        const auto given = status.isEmpty() ? std::nullopt : std::optional(TessilStatus(status));
        QFETCH(QStringList, items);
        QCOMPARE(rows(trayMenuItems(given, update)), items);
        // The tooltip repeats the status line. section('|', 1, 1) cuts the label out of the row:
        // "status|Demo board · Safe Mode|off" gives "Demo board · Safe Mode". Before the first
        // status the tooltip is the bare name, not "Starting…".
        QCOMPARE(trayTooltip(given),
                 given ? "Tessil — " + rows(trayMenuItems(given, update))[0].section('|', 1, 1)
                       : QString("Tessil"));
    }

    // While the service does not answer, what it last said is not shown as now.
    void menuFollowsTheServiceLink_data() {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<ServiceLink>("link");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("armable");
        QTest::addColumn<double>("remainingS"); // counted here; below 0: none
        QTest::newRow("down, safe")
            << safeMode << ServiceLink::down << "The Tessil service isn't running" << false << -1.0;
        // Even Control Mode's way back is greyed when the service is down, since there is nothing
        // to receive the request. The old mode and time left vanish from the line as well.
        QTest::newRow("down, control") << controlMode << ServiceLink::down
                                       << "The Tessil service isn't running" << false << -1.0;
        QTest::newRow("reconnecting") << controlMode << ServiceLink::reconnecting
                                      << "Reconnecting to the Tessil service…" << false << -1.0;
        QTest::newRow("silent, safe")
            << safeMode << ServiceLink::silent << "Demo board · Safe Mode — waiting for the service"
            << false << -1.0;
        // A service that is slow to answer may still hear the way back.
        QTest::newRow("silent, control")
            << controlMode << ServiceLink::silent
            << "Demo board · Control Mode · 2:05 left — waiting for the service" << true << -1.0;
        // The time left goes on as the window counts it while the service is silent.
        QTest::newRow("silent, control, counted here")
            << controlMode << ServiceLink::silent
            << "Demo board · Control Mode · 1:35 left — waiting for the service" << true << 95.0;
        QTest::newRow("answering, counted here")
            << controlMode << ServiceLink::answering << "Demo board · Control Mode · 1:35 left"
            << true << 95.0;
    }
    void menuFollowsTheServiceLink() {
        QFETCH(QJsonObject, status);
        QFETCH(ServiceLink, link);
        QFETCH(QString, line);
        QFETCH(double, remainingS);
        // No value means that the status document's own time is used: 125 seconds reads 2:05. A
        // value counted here takes its place, so 95 seconds reads 1:35 over the same document.
        const std::optional<double> remaining =
            remainingS < 0 ? std::nullopt : std::optional(remainingS);
        const QList<TrayMenuItem> items =
            trayMenuItems(TessilStatus(status), UpdateMenu::none, link, remaining);
        // value(0) gives an empty item for an empty list, so a menu with no entries fails the
        // comparison instead of reading out of range.
        QCOMPARE(items.value(0).label, line);
        QCOMPARE(trayTooltip(TessilStatus(status), link, remaining), "Tessil — " + line);
        const auto arm = std::find_if(items.begin(), items.end(),
                                      [](const TrayMenuItem& item) { return item.key == "arm"; });
        QVERIFY(arm != items.end());
        // QTEST compares with the current row's column of that name, so no separate fetch is
        // needed.
        QTEST(arm->enabled, "armable");
    }

    // Quit is expected while setup is unfinished or unknown, with or without a tray. Once the
    // board is set up, the tray decides between hiding and minimizing.
    void closeRule_data() {
        QTest::addColumn<QJsonObject>("status"); // empty: the service never answers
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<QString>("after"); // "quit", "hidden" or "minimized"
        QTest::newRow("no status yet") << QJsonObject() << true << "quit";
        QTest::newRow("setup needed") << needsSetup << true << "quit";
        QTest::newRow("set up") << safeMode << true << "hidden";
        // Hidden without a tray, the window could never come back; the service keeps running.
        QTest::newRow("set up, no tray") << safeMode << false << "minimized";
        QTest::newRow("setup needed, no tray") << needsSetup << false << "quit";
    }
    void closeRule() {
        QFETCH(QJsonObject, status);
        QFETCH(bool, trayAvailable);
        QFETCH(QString, after);
        TrayRig t;
        t.trayAvailable = trayAvailable;
        // An empty row makes the worker's attempt fail, so the application never gets a first
        // status.
        if (status.isEmpty())
            t.rig.worker->failWith = "spawn failed";
        else
            t.rig.service().statusDoc = status;
        TrayController& tray = t.started(false);
        // The window is shown explicitly, so the close starts from the same point whatever
        // start-up decided to show.
        tray.showWindow();
        tray.closeRequested();
        t.rig.clock.settle();
        const bool quits = after == "quit";
        QCOMPARE(t.quits, quits ? 1 : 0);
        QCOMPARE(t.window.isVisible(), after != "hidden"); // a quit leaves it until the end
        QCOMPARE(t.window.isMinimized(), after == "minimized");
        // A minimized window still counts as visible to Qt, but windowShown() has to answer false
        // for it. In the "minimized" row isVisible() is true, isMinimized() is true and
        // windowShown() is false.
        QCOMPARE(tray.windowShown(), quits);
        // With no service to reach, the application still quits but posts nothing: the "no status
        // yet" row has one quit and no request, "setup needed" has one of each.
        QCOMPARE(t.rig.service().count("POST /quit"), quits && !status.isEmpty() ? 1 : 0);
        if (!quits) { // a relaunch, or the tray, brings it back
            tray.showWindow();
            QVERIFY(tray.windowShown());
        }
    }

    void windowMenuOnlyWithoutATray() {
        TrayRig t;
        QList<bool> shown;
        t.rig.service().statusDoc = safeMode;
        // Called for the application state it creates; its tray is replaced below before anything
        // is initialised.
        t.build();
        // As start-up wires it; the tray is rebuilt with the hook.
        TraySetup setup;
        setup.notifier = t.notices;
        setup.trayAvailable = [&t] { return *t.trayAvailable; };
        setup.showWindowMenu = [&shown](bool on) { shown << on; };
        t.tray = std::make_unique<TrayController>(*t.rig.app, t.window, std::move(setup));
        t.rig.app->init();
        t.rig.clock.settle();
        t.tray->init();
        // A tray that is there from the start is no news, so the hook has not been called at all.
        QCOMPARE(shown, QList<bool>{});
        t.trayAvailable = false; // the tray host went away, seen at the next change
        // The version is changed just to make the status differ from the last one, which is what
        // makes the tray look at its availability again.
        t.rig.service().statusDoc = with(safeMode, "version", "2");
        t.rig.clock.advance(2s);
        t.rig.service().statusDoc = with(safeMode, "version", "3");
        t.rig.clock.advance(2s); // no news is not said again
        QCOMPARE(shown, QList<bool>{true});
        t.trayAvailable = true;
        // Dropping the version key is again a change of status, so the returned tray is noticed
        // and the window menu is switched off once.
        t.rig.service().statusDoc = safeMode;
        t.rig.clock.advance(2s);
        QCOMPARE(shown, (QList<bool>{true, false}));
    }

    void quietStartShowsTheWindowOnlyForSetup_data() {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<bool>("shown");
        QTest::newRow("set up") << safeMode << false;
        QTest::newRow("setup needed") << needsSetup << true;
    }
    void quietStartShowsTheWindowOnlyForSetup() {
        QFETCH(QJsonObject, status);
        TrayRig t;
        t.rig.service().statusDoc = status;
        t.started(true);
        QTEST(t.window.isVisible(), "shown");
    }

    void iconFollowsSetupAndMode() {
        TrayRig t;
        t.rig.service().statusDoc = needsSetup;
        TrayController& tray = t.started();
        // An empty kind stands for no icon at all, which goes with the icon being hidden.
        QCOMPARE(tray.iconKind(), QString());
        QVERIFY(!tray.icon().isVisible());
        t.rig.service().statusDoc = safeMode;
        t.rig.app->finishFirstRun(true);
        // Two seconds on the rig's clock are enough for the next poll to pick up the changed
        // document.
        t.rig.clock.advance(2s);
        QCOMPARE(tray.iconKind(), QString("advisory"));
        QVERIFY(tray.icon().isVisible());
        QVERIFY(!tray.icon().icon().isNull()); // the image is in the resources
        t.rig.service().statusDoc = controlMode;
        t.rig.clock.advance(2s);
        QCOMPARE(tray.iconKind(), QString("apply"));
        QCOMPARE(tray.icon().toolTip(), QString("Tessil — Demo board · Control Mode · 2:05 left"));
        // A poll that only moves the clock rewords the menu in place: an open menu stays open.
        const QPointer<QAction> status = t.action("status");
        t.rig.service().statusDoc = withArming(controlMode, "apply_remaining_s", 123);
        t.rig.clock.advance(2s);
        // The QPointer turns null when its action is deleted, so a rebuilt menu fails here even if
        // the new action happened to get the old address.
        QCOMPARE(t.action("status"), status.data());
        QCOMPARE(status->text(), QString("Demo board · Control Mode · 2:03 left"));
        // Setup can be needed again after it was done, and the icon has to go away then, not keep
        // the last mode.
        t.rig.service().statusDoc = needsSetup;
        t.rig.clock.advance(2s);
        QCOMPARE(tray.iconKind(), QString());
        QVERIFY(!tray.icon().isVisible());
    }

    // With the service gone, the tray says so and offers no mode switch; a request made
    // meanwhile is turned down with a word and never served once the service is back.
    void outageOnTheTray() {
        TrayRig t;
        t.rig.service().statusDoc = safeMode;
        TrayController& tray = t.started();
        AppState& app = *t.rig.app;
        QCOMPARE(tray.iconKind(), QString("advisory"));
        QCOMPARE(t.action("arm")->isEnabled(), true);

        // Both settings are needed: the present service stops answering, and the worker's attempts
        // to get another one fail too.
        t.rig.service().alive = false;
        t.rig.worker->failWith = "no service found";
        t.rig.clock.advance(2s);
        QCOMPARE(t.action("status")->text(), QString("Reconnecting to the Tessil service…"));
        QCOMPARE(tray.icon().toolTip(), QString("Tessil — Reconnecting to the Tessil service…"));
        QCOMPARE(tray.iconKind(), QString("unreachable"));
        QVERIFY(!t.action("arm")->isEnabled());
        // Calls the application directly because triggering the disabled entry would do nothing,
        // so the refusal itself would go untested.
        app.requestArmConfirm(); // a menu opened before the outage
        QVERIFY(!app.armConfirmRequested());
        QCOMPARE(app.message(), QString("Control Mode can't be switched on now — the Tessil "
                                        "service isn't answering."));
        // The same outage is first told as reconnecting, after 2 seconds, and as not running once
        // it has lasted.
        t.rig.clock.advance(40s);
        QCOMPARE(t.action("status")->text(), QString("The Tessil service isn't running"));

        t.rig.service().alive = true;
        t.rig.worker->failWith.reset();
        // Leaves time for the next attempt to connect, not just for a poll.
        t.rig.clock.advance(20s);
        QVERIFY(!app.fatal());
        QCOMPARE(t.action("status")->text(), QString("Demo board · Safe Mode"));
        QCOMPARE(tray.iconKind(), QString("advisory"));
        QVERIFY(t.action("arm")->isEnabled());
        // The request refused during the outage must not have been kept: a confirmation popping up
        // now would answer a click long past.
        QVERIFY(!app.armConfirmRequested());
    }

    // A service that hangs leaves the last status standing: the tray says it is waiting, and
    // stops saying so once answers come again, even the same ones.
    void hungServiceIsToldAsWaiting() {
        TrayRig t;
        auto service = std::make_shared<HangingService>(t.rig.clock);
        service->statusDoc = controlMode;
        // Has to be in place before started(), which makes the first connection.
        t.rig.worker->nextClient = service;
        TrayController& tray = t.started();
        const QString counting = "Demo board · Control Mode · 2:05 left";
        QCOMPARE(t.action("status")->text(), counting);
        service->hung = true;
        // Exactly the silence limit passes, during which the count goes from 2:05 to 1:59, six
        // seconds. A different limit needs a different expected text.
        t.rig.clock.advance(AppState::silentAfter);
        // The time left goes on while the service is silent, as the window counts it.
        QCOMPARE(t.action("status")->text(),
                 "Demo board · Control Mode · 1:59 left — waiting for the service");
        QVERIFY(t.action("arm")->isEnabled()); // Back to Safe Mode
        // Silence keeps the mode's icon, unlike an outage, which shows "unreachable": Control Mode
        // may well still be on.
        QCOMPARE(tray.iconKind(), QString("apply"));
        service->hung = false;
        t.rig.clock.advance(45s);
        // The fake service still reports 125 seconds, so its own count replaces the local one and
        // the line is back at 2:05.
        QCOMPARE(t.action("status")->text(), counting);
    }

    void clicks_data() {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("confirmAsked");
        QTest::addColumn<int>("disarms");
        QTest::addColumn<int>("updates");
        QTest::addColumn<int>("quits");
        QTest::newRow("open") << safeMode << "open" << true << false << 0 << 0 << 0;
        QTest::newRow("terms") << with(safeMode, "terms_current", false) << "terms" << true << false
                               << 0 << 0 << 0;
        QTest::newRow("arm in safe mode asks first")
            << safeMode << "arm" << true << true << 0 << 0 << 0;
        // Leaving Control Mode needs no confirmation and does not bring up the window, whereas
        // entering it does both.
        QTest::newRow("arm in control mode disarms at once")
            << controlMode << "arm" << false << false << 1 << 0 << 0;
        QTest::newRow("update") << safeMode << "update" << false << false << 0 << 1 << 0;
        QTest::newRow("quit") << safeMode << "quit" << false << false << 0 << 0 << 1;
    }
    void clicks() {
        QFETCH(QJsonObject, status);
        QFETCH(QString, key);
        TrayRig t;
        t.rig.service().statusDoc = status;
        // Started with an updater, since the "update" entry exists only then, and quietly, so a
        // visible window can only come from the click.
        t.started(true, UpdateMenu::check);
        QAction* action = t.action(key);
        QVERIFY(action);
        action->trigger();
        t.rig.clock.settle();
        QTEST(t.window.isVisible(), "shown");
        QTEST(t.rig.app->armConfirmRequested(), "confirmAsked");
        // QTEST wants the type of the column, so the count is cast to int.
        QTEST(int(t.rig.service().count("POST /disarm")), "disarms");
        QTEST(t.updates, "updates");
        QTEST(t.quits, "quits");
    }

    void newsWhileHidden_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("window"); // "hidden", "shown" or "minimized" from the start
        QTest::addColumn<QStringList>("notices");
        // The verb comes from the wording helpers instead of being written out, so the expected
        // notice follows the word they give.
        const QString unreachable = "Tessil: Couldn't reach Tessil — it may have stopped. " +
                                    capitalized(tapWord()) + " Try again.";
        QTest::newRow("outage, hidden") << "outage"
                                        << "hidden" << QStringList{unreachable};
        QTest::newRow("outage, minimized") << "outage"
                                           << "minimized" << QStringList{unreachable};
        QTest::newRow("outage, window shown") << "outage"
                                              << "shown" << QStringList{};
        QTest::newRow("control mode ended, hidden")
            << "mode ended"
            << "hidden" << QStringList{"Tessil: Back to Safe Mode — Control Mode ended"};
        // Start-up shows its own failure; it is no news once the window is out of sight.
        QTest::newRow("service never started, minimized") << "start-up failure"
                                                          << "minimized" << QStringList{};
    }
    void newsWhileHidden() {
        QFETCH(QString, event);
        QFETCH(QString, window);
        TrayRig t;
        t.rig.service().statusDoc = event == "mode ended" ? controlMode : safeMode;
        if (event == "start-up failure")
            t.rig.worker->failWith = "spawn failed";
        // The steps of started() are done by hand, because the window's state has to be set before
        // start-up and the tray may begin only after the first 40 seconds.
        t.build(false);
        if (window == "shown")
            t.window.show();
        else if (window == "minimized")
            t.window.showMinimized();
        t.rig.app->init();
        t.rig.clock.advance(40s); // whatever start-up runs into is over
        t.tray->init();
        if (event == "outage") {
            t.rig.service().alive = false;
            t.rig.worker->failWith = "no service found";
        } else if (event == "mode ended") {
            t.rig.service().statusDoc = safeMode;
        }
        // Long enough for the outage to be given up on, or for the ended mode to be polled.
        t.rig.clock.advance(40s);
        t.rig.clock.advance(60s); // the same outage, polled on, is no new news
        QTEST(t.notices->shown, "notices");
    }

    void trayOnARealDesktop() {
        if (!desktop->up())
            QSKIP(qPrintable(desktop->missing().isEmpty()
                                 ? QString("the tray host did not start")
                                 : desktop->missing() + " is not installed (scripts/deps)"));
        QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        TrayRig t;
        // Must come before started(): with no value the hook is left unset and the controller asks
        // the real desktop.
        t.trayAvailable.reset();
        // A service that really changes mode is needed because this test arms and disarms through
        // the application instead of editing the document.
        t.rig.worker->nextClient = std::make_shared<SwitchingService>();
        t.rig.service().statusDoc = safeMode;
        TrayController& tray = t.started(true);
        AppState& app = *t.rig.app;
        QVERIFY(!t.window.isVisible());
        QVERIFY(tray.icon().isVisible());
        QTRY_VERIFY(!tray.icon().geometry().isEmpty()); // embedded in the host's panel

        // The menu is opened on the real screen next to the icon, which needs the geometry waited
        // for above.
        tray.menu().popup(tray.icon().geometry().bottomLeft());
        QTRY_VERIFY(tray.menu().isVisible());
        t.action("arm")->trigger();
        QVERIFY(t.window.isVisible());
        QVERIFY(app.armConfirmRequested());
        app.arm(); // as the main screen's confirmation does
        t.rig.clock.settle();
        // POST /arm has already swapped the status document, so settling is enough to see the new
        // mode and no poll interval has to pass.
        QCOMPARE(tray.iconKind(), QString("apply"));

        tray.closeRequested();
        QVERIFY(!t.window.isVisible()); // a tray is there: the window only hides
        // Looked up again after the mode change, since the entry now carries a different label and
        // may be a new action.
        QAction* back = t.action("arm");
        QCOMPARE(back->text(), QString("Back to Safe Mode"));
        back->trigger();
        t.rig.clock.settle();
        QVERIFY(!t.window.isVisible());
        QCOMPARE(tray.iconKind(), QString("advisory"));
        // Compare the "mode ended" row of newsWhileHidden, where the same change without a request
        // does give a notice.
        QCOMPARE(t.notices->shown, QStringList()); // the operator asked for it

        t.action("quit")->trigger();
        t.rig.clock.settle();
        QCOMPARE(t.quits, 1);
        QCOMPARE(t.rig.service().count("POST /quit"), 1);
    }
};

int main(int argc, char** argv) {
    // Destroyed after the application, being declared before it, so Qt closes its connection while
    // the X server is still running.
    TrayDesktop screen; // before the application picks its display
    desktop = &screen;
    QApplication application(argc, argv);
    TestTray test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tray.moc"
