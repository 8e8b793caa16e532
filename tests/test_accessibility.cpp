/*
 * Checks that the controls a keyboard user reaches have names a screen reader can speak, in two
 * ways. One runs the real program on a virtual screen and a private session bus, where a Python
 * script reads its AT-SPI tree, presses buttons and listens for name changes. The other builds the
 * fatal screen, or the main screen with a dialog open, inside the test process on a fake clock and
 * asks Qt's accessibility interfaces directly. The walk is skipped when its tools are not
 * installed; the in-process checks do not use them.
 */
#include "app_state/app_state.h"
#include "main_app.h"
#include "screens/main_screen.h"
#include "support/app_home.h"
#include "support/app_rig.h"
#include "support/desktop_session.h"
#include "support/find.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Walks Tessil's accessible tree over AT-SPI as a screen reader does, from inside its own
// session bus: the main screen, then the Control Mode question, then the switch itself, which
// must be announced. Prints each focusable control without a name, and fails on any.
const char* const walker = R"PY(
import subprocess, sys, time
import pyatspi
from gi.repository import Gio, GLib

tessil = sys.argv[1]
started = [subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])]
problems, heard = [], []

def pump(seconds, until):
    end = time.time() + seconds
    while time.time() < end:
        while GLib.MainContext.default().iteration(False):
            pass
        found = until()
        if found:
            return found
        time.sleep(0.05)
    return None

def nodes(node, path=""):
    try:
        states, role, name = node.getState(), node.getRoleName(), node.name
    except Exception:
        return
    yield node, states, role, name, path
    for i in range(node.childCount):
        yield from nodes(node.getChildAtIndex(i), path + "/" + role)

def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.startswith("Tessil"):
            return app

def shown(app, role, name):
    for node, states, r, n, _ in nodes(app):
        if r == role and n == name and states.contains(pyatspi.STATE_SHOWING):
            return node

def check(app, what):
    count = 0
    for node, states, role, name, path in nodes(app):
        if states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING):
            count += 1
            # A glyph alone ("✕", "↻") is read out as a symbol, or not at all.
            if not any(c.isalnum() for c in name):
                problems.append(f"{what}: {role} {name!r} at {path}")
    print(f"{what}: {count} focusable controls")

def press(node):
    node.queryAction().doAction(0)

def a11y_bus_up():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                          Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]

try:
    # An application that starts before the accessibility bus is there never joins it.
    assert pump(20, a11y_bus_up), "the accessibility bus never came up"
    started.append(subprocess.Popen([tessil]))
    app = pump(20, application)
    assert app, "Tessil never showed on the accessibility bus"
    arm = pump(20, lambda: shown(app, "push button", "Switch to Control Mode…"))
    assert arm, "the main screen never showed"
    check(app, "main screen")
    pyatspi.Registry.registerEventListener(
        lambda e: heard.append((e.type, e.source.name)), "object:property-change:accessible-name")
    press(arm)
    confirm = pump(10, lambda: shown(app, "push button", "Switch to Control Mode"))
    assert confirm, "the Control Mode question never showed"
    check(app, "Control Mode question")
    press(confirm)
    assert pump(10, lambda: any(name == "Control Mode" for _, name in heard)), \
        f"the switch to Control Mode was not announced; heard {heard}"
    check(app, "main screen in Control Mode")
    # The section's header is checked while the section is open.
    settings = pump(10, lambda: shown(app, "check box", "Settings"))
    assert settings, "no Settings section"
    press(settings)
    assert pump(10, lambda: shown(app, "push button", "Copy diagnostics")), \
        "the Settings section never opened"
    check(app, "settings")
finally:
    for process in reversed(started):
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
print("\n".join(problems))
sys.exit(1 if problems else 0)
)PY";

// The visible controls under root that Tab reaches but a screen reader cannot name.
QStringList unnamedControls(QWidget* root) {
    // Only widgets on screen are judged, so root must be shown, and the part under test opened,
    // before the call. An entry gives the class, the name and the object name, enough to find the
    // control from the failure text.
    QStringList unnamed;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren() gives descendants only, and root may take the focus itself.
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        // StrongFocus and WheelFocus contain the TabFocus bit and are checked; ClickFocus and
        // NoFocus do not, and are passed over.
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        // A widget without an accessible interface keeps an empty name and is reported below.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        const QString name = face ? face->text(QAccessible::Name) : QString();
        // A name needs one letter or digit: "✕" is reported and "Copy details" is accepted. An
        // empty name is reported too, as any_of over nothing is false.
        if (!std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            unnamed << QStringLiteral("%1 \"%2\" %3")
                           .arg(widget->metaObject()->className(), name, widget->objectName());
    }
    return unnamed;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // The script's exit code is the verdict: 1 when a focusable control has no usable name, and
    // also when an expected step does not come in time, since a failed Python assertion ends the
    // interpreter with 1.
    void theMainScreenAsAScreenReaderSeesIt() {
        for (const char* tool : {"Xvfb", "dbus-run-session"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/deps)").arg(tool)));
        // execute() gives a negative number when the interpreter cannot be started, so a missing
        // python3 skips the test just as a missing module does.
        if (QProcess::execute("/usr/bin/python3", {"-c", "import pyatspi"}) != 0)
            QSKIP("python3-pyatspi is not installed (scripts/deps)");
        VirtualScreen display;
        QVERIFY2(!display.name.isEmpty(), "Xvfb did not start");
        QTemporaryDir home;
        QFile script(home.filePath("walk.py"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(walker);
        // Closing flushes the text to disk before Python opens the file; the temporary folder
        // removes it afterwards.
        script.close();

        QProcessEnvironment environment = inHome(home);
        QVERIFY(environment.contains("XDG_RUNTIME_DIR"));
        // The program runs as a process of its own, so its display, platform and service command
        // are handed over in the environment. The xcb platform makes it draw on the virtual
        // screen, whatever platform the test itself runs on.
        environment.insert("DISPLAY", display.name);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // Turns Qt's accessibility bridge on without a desktop setting that says assistive
        // technology is in use.
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment.insert("VQTESSIL_WORKER_CMD", DEMO_SERVICE);
        environment.insert("TESSIL_DEMO_SET_UP", "1"); // so that the main screen shows
        QProcess session;
        session.setProcessEnvironment(environment);
        // Python writes the traceback of a failed assertion to stderr; merged, it is part of what
        // is printed on failure.
        session.setProcessChannelMode(QProcess::MergedChannels);
        // The script gets the program's path as sys.argv[1]. dbus-run-session starts a bus for
        // this one command and ends with the command's exit code.
        session.start("dbus-run-session",
                      {"--", "/usr/bin/python3", script.fileName(), TESSIL_APP});
        QVERIFY(session.waitForStarted());
        const bool ended = session.waitForFinished(60000);
        // A session over the limit is killed and then waited for, so that QProcess is not
        // destroyed with a running child and the output so far can still be shown.
        if (!ended) {
            session.kill();
            session.waitForFinished();
        }
        const QByteArray said = session.readAll();
        // exitCode() has a meaning only after a normal exit, so a timeout and a crash are ruled
        // out first.
        const bool passed =
            ended && session.exitStatus() == QProcess::NormalExit && session.exitCode() == 0;
        if (!passed)
            qInfo().noquote() << said; // longer than a failure message holds
        QVERIFY(passed);
    }

    void theFatalScreenNamesItsControls() {
        // The worker's error is set before the app is built, so that no connect() can succeed
        // first. Thirty virtual seconds then pass at once, after which the fatal screen must be
        // there with its details button.
        Rig rig;
        rig.worker->failWith = "spawn failed";
        TessilApp root(rig.build(), rig.clock, false);
        rig.clock.advance(30s);
        root.show();
        control<QPushButton>(&root, "fatal-details")->click(); // "Copy details" shows too
        QVERIFY(control<QWidget>(&root, "fatal-copy")->isVisible());
        const QStringList unnamed = unnamedControls(&root);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }

    void dialogsNameTheirControls_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("opener"); // the button that opens it; none: a readiness fix
        QTest::newRow("Control Mode question") << "arm-dialog"
                                               << "arm";
        QTest::newRow("who gets warnings") << "warnings-dialog"
                                           << "warnings-change";
        QTest::newRow("audio input") << "audio-input-dialog"
                                     << "";
        QTest::newRow("add an AI") << "new-connection-dialog"
                                   << "new-connection";
        QTest::newRow("revoke") << "revoke-dialog"
                                << "revoke-a";
        QTest::newRow("connector link") << "connector-link-dialog"
                                        << "show-link";
    }

    // Opens one dialog from a started main screen, audits it and closes it again. The fake service
    // lists a connection with the id "a" and a connector link, so that the buttons "revoke-a" and
    // "show-link" exist to be pressed.
    void dialogsNameTheirControls() {
        QFETCH(QString, dialog);
        QFETCH(QString, opener);
        Rig rig;
        // Scripted before started(), so that a status read from the start onwards already carries
        // the console, the cloud flag and the permission to apply.
        rig.service().statusDoc =
            QJsonObject{{"state", "ready"},
                        {"version", "1.4.0"},
                        {"console", QJsonObject{{"console", "ip:10.0.0.5"}, {"model", "QL5"}}},
                        {"config", QJsonObject{{"cloud", true}, {"apply_ttl_s", 90}}},
                        {"arming", QJsonObject{{"mode", "ADVISORY"}, {"can_apply", true}}}};
        rig.service().replies["GET /connections"] =
            QJsonObject{{"connections", QJsonArray{QJsonObject{{"id", "a"}, {"name", "Claude"}}}}};
        rig.service().replies["GET /connector"] = QJsonObject{
            {"connector_url", "https://mcp.example.org/c/1"}, {"connector_alive", true}};
        rig.started();
        MainScreen screen(*rig.app);
        screen.show();
        QCoreApplication::processEvents();
        rig.clock.settle();
        // Declared outside the branch so that the task object lives past the closing of its
        // dialog, until the end of the test.
        std::optional<QCoro::Task<>> fix;
        if (!opener.isEmpty())
            control<QAbstractButton>(&screen, opener)->click();
        else
            fix = rig.app->fixReadiness(
                ReadinessReason(QJsonObject{{"fix", QJsonObject{{"action", "audio_input"}}}}));
        // A click may post events as well as start coroutines that wait on the fake clock, so both
        // are run before the dialog is looked for.
        QCoreApplication::processEvents();
        rig.clock.settle();
        QDialog* shown = openDialog(dialog);
        QVERIFY(shown);
        const QStringList unnamed = unnamedControls(shown);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        shown->reject();
        // Closing the dialog resumes what waited for it, and that may queue more work. Two rounds
        // let it run while the screen and the rig still exist.
        for (int round = 0; round < 2; ++round) {
            QCoreApplication::processEvents();
            rig.clock.settle();
        }
    }
};

// Supplies main() with a QApplication. The moc include after it is needed because a Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
