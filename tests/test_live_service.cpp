/*
 * Drives AppState and the Qt screens against a demo service that runs as a real process, so
 * widgets, client and service are tried together. Live starts that service on a temporary home and
 * waits for its first status; a test then clicks through widgets found by object name and waits in
 * real time for the result. What the service wrote lives in the home directory, so two Live
 * objects on one directory, one after the other, make a restart. ourServices reads /proc, which
 * ties the process checks to Linux.
 */
#include "app_state/app_state.h"
#include "main_session.h"
#include "main_window.h"
#include "screens/main_screen.h"
#include "screens/terms_update_screen.h"
#include "support/fake_worker.h"
#include "support/find.h"
#include "support/qr_read.h"
#include "support/wait.h"
#include "views/audio_input_picker.h"
#include "views/common.h"
#include "views/info_card.h"
#include "views/level_meter.h"
#include "views/qr_code.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// AppState against a real demo service, started under a private HOME that survives restarts.
struct Live {
    // HOME leads the service to the temporary directory, which is how its files can outlive one
    // Live and be found by the next. Preferences are kept in memory and start empty with each
    // Live.
    QProcessEnvironment environment;
    std::function<void()> onQuit; // asked when the quit ends
    std::unique_ptr<AppState> app;
    // serviceOptions is joined straight onto the command text, so it has to begin with a space, as
    // in " --set-up". Without the space the option would become part of the program's name.
    explicit Live(const QString& home, const QString& serviceOptions = {}) {
        environment.insert("HOME", home);
        environment.insert("VQTESSIL_WORKER_CMD", QStringLiteral(DEMO_SERVICE) + serviceOptions);
        AppStateSetup setup;
        setup.environment = environment;
        setup.preferences = std::make_shared<MemoryPreferences>();
        setup.log = [](const QString&) {};
        // The lambda looks at onQuit when the quit ends, not now, so a test can set its handler
        // after construction. It captures this, so a Live must stay where it was built.
        setup.onQuit = [this] {
            if (onQuit)
                onQuit();
        };
        app = std::make_unique<AppState>(setup);
        app->init();
        // init() comes back before the service has answered. Tests read status() without checking
        // it first, so the constructor holds on until there is one, for up to 15 s of process
        // start.
        QTRY_VERIFY_WITH_TIMEOUT(app->status().has_value(), 15000);
    }
    // The quit is awaited while app still exists. Tests declare the QTemporaryDir before the Live,
    // so destruction runs the other way round: the service ends first, then its home is removed.
    ~Live() { awaitTask(app->quitEverything()); }
};

// The demo services this test program runs now.
QList<qint64> ourServices() {
    // Finds the direct children of this process that run the demo binary. Directories without a
    // readable stat file are passed over, and a child that has exited but still waits to be reaped
    // (state "Z") does not count as running.
    QList<qint64> services;
    for (const QString& name : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + name + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The program name in stat stands in parentheses and may hold spaces or a ')', so the
        // split starts after the last one. From "12 (a b) S 34 1" it leaves "S 34 1": field 0 is
        // the state, field 1 the parent's process id.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(0) != "Z" && fields.at(1).toLongLong() == ::getpid() &&
            QFileInfo("/proc/" + name + "/exe").canonicalFilePath() ==
                QFileInfo(DEMO_SERVICE).canonicalFilePath())
            services << name.toLongLong();
    }
    return services;
}

QString modeTitle(MainScreen& screen) {
    return control<InfoCard>(&screen, "mode-card")->titleLabel()->text();
}

// Leaves the screen in Control Mode. The button is waited for because it is enabled once the
// screen has loaded, and the title because it changes after the service has answered the request.
void armThroughTheScreen(MainScreen& screen) {
    QTRY_VERIFY(control<QPushButton>(&screen, "arm")->isEnabled());
    control<QPushButton>(&screen, "arm")->click();
    QDialog* dialog = openDialog("arm-dialog");
    QVERIFY(dialog);
    control<QPushButton>(dialog, "arm-confirm")->click();
    QTRY_COMPARE_WITH_TIMEOUT(modeTitle(screen), QString("Control Mode"), 5000);
}
} // namespace

class TestLiveService : public QObject {
    Q_OBJECT
private slots:
    // The desktop's quit (a session manager's last word, the Dock's Quit) ends the service and
    // the program, though closing the window only hides it.
    void quitEventEndsTheServiceAndTheProgram() {
        QTemporaryDir home;
        Live live(home.path());
        QCOMPARE(ourServices().size(), 1);
        MainWindow window("Tessil", [&window] { window.hide(); });
        window.show();
        const SessionEnd sessionEnd(*qApp);
        connect(&sessionEnd, &SessionEnd::requested, live.app.get(),
                [&live] { live.app->quitEverything(); });
        // The exit code tells how the loop ended: 0 comes from the finished quit, 99 from the 10 s
        // timer below. Without that timer a quit that is not carried out would leave exec()
        // running for good.
        live.onQuit = [] { QCoreApplication::exit(0); };
        QTimer refused;
        refused.setSingleShot(true);
        connect(&refused, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        refused.start(10000);
        // Sent from inside the event loop, because QCoreApplication::exit() has no effect before
        // exec() has started.
        QTimer::singleShot(0, [] {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QTRY_VERIFY(ourServices().isEmpty());
        QVERIFY(!QFile::exists(home.filePath(".config/velquor-tessil/control.json")));
    }

    void controlModeThroughTheScreen() {
        QTemporaryDir home;
        Live live(home.path(), " --set-up"); // arming needs a church that is set up
        MainScreen screen(*live.app);
        armThroughTheScreen(screen);
        // Compares no further than the first digit of the time left, since seconds may pass
        // between arming and this line.
        QVERIFY(control<QLabel>(&screen, "apply-remaining")->text().startsWith("Control Mode · 1"));
        auto* disarm = control<QPushButton>(&screen, "disarm");
        QTRY_VERIFY(disarm->isEnabled()); // the screen's own loads may still be running
        disarm->click();
        QTRY_COMPARE_WITH_TIMEOUT(modeTitle(screen), QString("Safe Mode"), 5000);
        QCOMPARE(live.app->message(), QString("Back to Safe Mode — reads only"));
    }

    void controlModeEndsByItself() {
        QTemporaryDir home;
        // Control Mode lasts 2 s here. The wait below allows 8 s, room for the end to come and for
        // a later status to bring it to the screen. The screen is not shown, hence isVisibleTo.
        Live live(home.path(), " --set-up --apply-ttl-s 2");
        MainScreen screen(*live.app);
        armThroughTheScreen(screen);
        QTRY_COMPARE_WITH_TIMEOUT(modeTitle(screen), QString("Safe Mode"), 8000);
        QVERIFY(control<QPushButton>(&screen, "arm")->isVisibleTo(&screen));
        QCOMPARE(control<QLabel>(&screen, "banner")->text(),
                 QString("Back to Safe Mode — Control Mode ended"));
    }

    void readinessFixRunsAndSaysItsOutcome() {
        QTemporaryDir home;
        Live live(home.path(), " --set-up");                  // with a Sunday service to wake for
        awaitTask(live.app->chooseBoard("ip:192.168.1.201")); // made up; not the demo board
        MainScreen screen(*live.app);
        // The button appears with a readiness answer, so it is looked up afresh on each try and a
        // null result just means waiting on. After the fix the same lookup has to come back empty.
        QTRY_VERIFY_WITH_TIMEOUT(
            screen.findChild<QPushButton*>("fix-hardware_wake") &&
                screen.findChild<QPushButton*>("fix-hardware_wake")->isVisibleTo(&screen),
            8000);
        control<QPushButton>(&screen, "fix-hardware_wake")->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            control<QLabel>(&screen, "banner")->text(),
            QString("Wake times set — this %1 will wake before each service.").arg(computerWord()),
            5000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen.findChild<QPushButton*>("fix-hardware_wake"), 8000);
    }

    // A shared link as a new operator makes one: shown once as a code a phone reads, copied,
    // listed, and revoked after a question.
    void sharedLinkMadeShownListedAndRevoked() {
        QTemporaryDir home;
        Live live(home.path(), " --set-up"); // set up with a first link, "My AI"
        MainScreen screen(*live.app);
        screen.resize(860, 900);
        screen.show();
        // The service picks the ids, so a row is found by its text among the labels whose object
        // name starts with "conn-name-". Null means no such row, which lets the waits below ask
        // for a row to come or to go.
        const auto tileNamed = [&screen](const QString& text) -> QLabel* {
            for (QLabel* label : screen.findChildren<QLabel*>())
                if (label->objectName().startsWith("conn-name-") && label->text() == text)
                    return label;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(tileNamed("Waiting for My AI to connect"), 8000);
        // The service keeps that first link, so the how-to card offers it again.
        QTRY_VERIFY(control<QWidget>(&screen, "show-link")->isVisible());
        QCOMPARE(control<QLabel>(&screen, "howto-claude-5")->text(),
                 QString("5. Claude can look any time. To let it change things, switch to Control "
                         "Mode here (it turns itself off after %1 min).")
                     .arg(live.app->status()->applyTtlMinutes()));
        auto* add = control<QPushButton>(&screen, "new-connection");
        QTRY_VERIFY(add->isEnabled());
        add->click();
        QDialog* asked = nullptr;
        // The assignment sits inside the awaited expression so that the dialog found by the last
        // try is kept for the lines after it.
        QTRY_VERIFY((asked = openDialog("new-connection-dialog")));
        QCOMPARE(control<QLineEdit>(asked, "new-connection-name")->text(), QString("Claude"));
        control<QPushButton>(asked, "new-connection-confirm")->click();

        QDialog* once = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((once = openDialog("connection-once-dialog")), 5000);
        QCOMPARE(once->windowTitle(), QString("Connector link for 'Claude'"));
        auto* code = control<QrCodeView>(once, "connector-qr");
        const QString link = code->text();
        QVERIFY(link.startsWith("https://"));
        // Reads the drawn picture, not the widget's text: the image must hold exactly one code,
        // and it must decode to the same link.
        QCOMPARE(decoded(code->grab().toImage()), QStringList{link});
        // The service keeps the first link, not this one.
        QCOMPARE(control<QLabel>(once, "connection-kept-note")->text(),
                 QString("We don't keep a copy of this one — copy it now. You can create another "
                         "any time."));
        control<QPushButton>(once, "dialog-copy-link")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), link);
        once->reject();

        QTRY_VERIFY_WITH_TIMEOUT(tileNamed("Waiting for Claude to connect"), 5000);
        // The id is what follows the prefix: "conn-name-x1" gives "x1", and the row's button is
        // then "revoke-x1".
        const QString id = tileNamed("Waiting for Claude to connect")
                               ->objectName()
                               .mid(QString("conn-name-").size());
        control<QPushButton>(&screen, "revoke-" + id)->click();
        QDialog* revoke = nullptr;
        QTRY_VERIFY((revoke = openDialog("revoke-dialog")));
        QCOMPARE(revoke->windowTitle(), QString("Revoke 'Claude'?"));
        control<QPushButton>(revoke, "revoke-confirm")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!tileNamed("Waiting for Claude to connect"), 5000);
        QCOMPARE(live.app->message(), QString("Connection revoked"));
        QVERIFY(tileNamed("Waiting for My AI to connect"));
    }

    void savedScheduleSurvivesARestart() {
        QTemporaryDir home;
        const QJsonObject block{
            {"day", "sun"}, {"start", "09:30"}, {"end", "11:00"}, {"label", "Service"}};
        {
            // The braces end the first service before the second one starts on the same home, so
            // the values read below can only have come from disk.
            Live live(home.path());
            auto saved = live.app->saveSchedule(QJsonObject{
                {"blocks", QJsonArray{block}}, {"pre_roll_min", 45}, {"post_roll_min", 20}});
            QVERIFY(awaitTask(std::move(saved)));
        }
        Live again(home.path());
        auto loaded = again.app->getSchedule();
        const std::optional<QJsonObject> schedule = awaitTask(std::move(loaded));
        QVERIFY(schedule);
        const QJsonObject first = schedule->value("blocks").toArray().first().toObject();
        QCOMPARE(first.value("start").toString(), QString("09:30"));
        QCOMPARE(schedule->value("pre_roll_min").toInt(), 45);
    }

    // A church set up on older terms meets newer ones, and accepts them on the terms screen.
    void newerTermsAcceptedOnTheTermsScreen() {
        QTemporaryDir home;
        { Live setUp(home.path(), " --set-up"); }
        // Started without " --set-up": the set-up state is what the first run left in this home,
        // and " --terms-bump" makes the accepted terms out of date.
        Live live(home.path(), " --terms-bump");
        QVERIFY(!live.app->status()->termsCurrent());
        TermsUpdateScreen screen(*live.app);
        QVERIFY(control<QLabel>(&screen, "terms-text")->text().contains("(version 4)"));
        control<QCheckBox>(&screen, "terms-accept")->click();
        control<QPushButton>(&screen, "terms-update-accept")->click();
        QTRY_VERIFY_WITH_TIMEOUT(live.app->status()->termsCurrent(), 5000);
        QVERIFY(!live.app->message());
    }

    // The service's inputs with a fresh reading, then a chosen input and an edited channel map
    // that the service gives back.
    void audioInputPickedWithItsLevels() {
        QTemporaryDir home;
        Live live(home.path(), " --set-up --levels-ms 20");
        int changes = 0;
        // The callback counts saves through a reference, so changes is declared before the picker
        // and outlives it.
        AudioInputPicker picker(live.app->client(), [&changes]() -> QCoro::Task<> {
            ++changes;
            co_return;
        });
        picker.show();
        QTRY_VERIFY_WITH_TIMEOUT(picker.findChild<QRadioButton*>("audio-device-USB Audio CODEC"),
                                 5000);
        control<QPushButton>(&picker, "levels-MacBook Pro Microphone")->click();
        auto* bars = control<LevelBars>(&picker, "level-bars-MacBook Pro Microphone");
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(bars, "level-summary")->text(),
                                  QString("1 of 1 channels have signal."), 5000);
        QVERIFY(bars->isVisibleTo(&picker));
        QVERIFY(bars->meters().first()->fill() > 0);

        control<QRadioButton>(&picker, "audio-device-USB Audio CODEC")->click();
        auto* box = control<QLineEdit>(&picker, "map-1");
        // Selected first so that the typed 5 replaces the number in the box instead of being added
        // to it.
        box->selectAll();
        QTest::keyClicks(box, "5");
        control<QPushButton>(&picker, "save-audio-input")->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            control<QLabel>(&picker, "audio-input-saved")->isVisibleTo(&picker), 5000);
        QCOMPARE(changes, 1);
        // Asks the service itself, past the picker, so the check covers what was stored: channel 1
        // now maps to input 5.
        const QJsonObject listed = awaitTask(live.app->client()->audioDevices());
        QCOMPARE(listed.value("saved").toObject().value("device"), QJsonValue("USB Audio CODEC"));
        QCOMPARE(listed.value("channel_map").toObject().value("1"), QJsonValue(5));
        QCOMPARE(control<QLineEdit>(&picker, "map-1")->text(), QString("5"));
    }
};

QTEST_MAIN(TestLiveService)
#include "test_live_service.moc"
