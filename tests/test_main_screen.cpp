#include "screens/main_screen.h"
#include "support/app_rig.h"
#include "support/find.h"
#include "views/common.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
QJsonObject readyStatus(QJsonObject extra = {}) {
    QJsonObject status{
        {"state", "ready"},
        {"version", "1.4.0"},
        {"console", QJsonObject{{"console", "ip:10.0.0.5"}, {"model", "QL5"}, {"ip", "10.0.0.5"}}},
        {"config", QJsonObject{{"apply_ttl_s", 90}, {"max_step_db", 3}}},
        {"arming", QJsonObject{{"mode", "ADVISORY"}, {"can_apply", true}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        status[it.key()] = it.value();
    return status;
}

// One main screen over an AppState on virtual time with a fake service.
struct Screen {
    Rig rig;
    std::unique_ptr<MainScreen> screen;
    explicit Screen(QJsonObject status = readyStatus()) {
        rig.service().statusDoc = status;
        rig.started();
        screen = std::make_unique<MainScreen>(*rig.app);
        QCoreApplication::processEvents();
    }
    template <class T = QWidget> T* find(const QString& id) { return control<T>(screen.get(), id); }
    // The text of the shown control with this identifier.
    QString text(const QString& id) {
        for (QLabel* label : screen->findChildren<QLabel*>(id))
            if (label->isVisibleTo(screen.get()))
                return label->text();
        return "(none shown)";
    }
    // Lets queued work (a closed dialog) run, then what falls due now.
    void settle() {
        QCoreApplication::processEvents();
        rig.clock.settle();
    }
    void poll(QJsonObject status) {
        rig.service().statusDoc = status;
        rig.clock.advance(2s);
    }
};
} // namespace

class TestMainScreen : public QObject {
    Q_OBJECT
private slots:
    void beforeTheFirstStatusOnlyProgressShows() {
        Rig rig;
        MainScreen screen(rig.build());
        auto* glyph = control<QLabel>(&screen, "mode-glyph");
        QCOMPARE(glyph->text(), QString("◐"));
        QCOMPARE(glyph->toolTip(), QString("Tessil"));
        QCOMPARE(control<QStackedWidget>(&screen, "main-body")->currentWidget()->objectName(),
                 QString("main-waiting"));
    }

    void armingWithConfirmationFollowsTheService() {
        Screen s;
        QCOMPARE(s.find<InfoCard>("mode-card")->titleLabel()->text(), QString("Safe Mode"));
        s.find<QPushButton>("arm")->click();
        QDialog* dialog = openDialog("arm-dialog");
        QVERIFY(dialog);
        QVERIFY(dialog->findChildren<QLabel*>().last()->text().contains(
            "For the next 2 minutes an AI you've allowed can make small, logged changes to gain, "
            "faders and mutes on QL5 · 10.0.0.5."));
        s.rig.service().replies["POST /arm"] = QJsonObject{{"ok", true}};
        s.rig.service().statusDoc =
            readyStatus({{"arming", QJsonObject{{"mode", "APPLY"}, {"apply_remaining_s", 119.6}}}});
        control<QPushButton>(dialog, "arm-confirm")->click();
        s.settle();
        QVERIFY(s.rig.service().calls.contains(R"(POST /arm {"by":"tessil-desktop"})"));
        QCOMPARE(s.rig.app->message(), QString("Control Mode on for 2 minutes"));
        QCOMPARE(s.find<InfoCard>("mode-card")->titleLabel()->text(), QString("Control Mode"));
        QCOMPARE(s.text("apply-remaining"), QString("Control Mode · 2:00 left"));
        QCOMPARE(s.text("mode-glyph"), QString("●"));
        s.poll(
            readyStatus({{"arming", QJsonObject{{"mode", "APPLY"}, {"apply_remaining_s", 61}}}}));
        QCOMPARE(s.text("apply-remaining"), QString("Control Mode · 1:01 left"));
        s.poll(readyStatus());
        QCOMPARE(s.find<InfoCard>("mode-card")->titleLabel()->text(), QString("Safe Mode"));
    }

    void cancellingTheConfirmationSendsNothing() {
        Screen s;
        s.find<QPushButton>("arm")->click();
        openDialog("arm-dialog")->reject();
        s.settle();
        QCOMPARE(s.rig.service().count("POST /arm"), 0);
    }

    void screenGoingAwayWithTheDialogOpenSendsNothing() {
        Screen s;
        s.find<QPushButton>("arm")->click();
        QVERIFY(openDialog("arm-dialog"));
        s.screen.reset(); // the routing shows another screen
        s.settle();
        QVERIFY(!openDialog("arm-dialog"));
        QCOMPARE(s.rig.service().count("POST /arm"), 0);
    }

    void armIsEnabledOnlyWhenPossible_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("canApply");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ready") << "ready" << true << true;
        QTest::newRow("reconnecting") << "reconnecting" << true << false;
        QTest::newRow("not allowed") << "ready" << false << false;
    }
    void armIsEnabledOnlyWhenPossible() {
        QFETCH(QString, state);
        QFETCH(bool, canApply);
        QFETCH(bool, enabled);
        Screen s(
            readyStatus({{"state", state},
                         {"arming", QJsonObject{{"mode", "ADVISORY"}, {"can_apply", canApply}}}}));
        QCOMPARE(s.find<QPushButton>("arm")->isEnabled(), enabled);
    }

    void safeModeTextUsesTheServiceMinutes_data() {
        QTest::addColumn<QJsonValue>("ttl");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("absent") << QJsonValue() << "15";
        QTest::newRow("90 s") << QJsonValue(90) << "2";
    }
    void safeModeTextUsesTheServiceMinutes() {
        QFETCH(QJsonValue, ttl);
        QFETCH(QString, minutes);
        QJsonObject config;
        if (!ttl.isNull())
            config["apply_ttl_s"] = ttl;
        Screen s(readyStatus({{"config", config}}));
        const auto labels = s.find<InfoCard>("mode-card")->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
            return l->text().contains("small, logged changes for " + minutes + " minutes.");
        }));
    }

    void trayRequestWaitsForAReadyConsole() {
        Screen s(readyStatus({{"state", "connecting"}}));
        s.rig.app->requestArmConfirm();
        QCoreApplication::processEvents();
        QVERIFY(!openDialog("arm-dialog"));
        s.poll(readyStatus());
        QCoreApplication::processEvents();
        QDialog* dialog = openDialog("arm-dialog");
        QVERIFY(dialog);
        QVERIFY(!s.rig.app->armConfirmRequested());
        dialog->reject();
    }

    void audioInputFixOpensItsDialog() {
        Screen s;
        auto fix = s.rig.app->fixReadiness(
            ReadinessReason(QJsonObject{{"fix", QJsonObject{{"action", "audio_input"}}}}));
        s.settle();
        QDialog* dialog = openDialog("audio-input-dialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Audio input"));
        QVERIFY(!s.rig.app->audioInputRequested());
        control<QPushButton>(dialog, "audio-input-close")->click();
        s.settle();
        QVERIFY(!openDialog("audio-input-dialog"));
    }

    void bannerDetailsOpenForOneMessage() {
        Screen s;
        s.rig.app->say("Something went wrong. See details.",
                       QString("worker error 500 (HTTP 500)"));
        auto* strip = s.find<QWidget>("banner-strip");
        auto* details = s.find<QLabel>("banner-details");
        QCOMPARE(s.text("banner"), QString("Something went wrong. See details."));
        QVERIFY(!details->isVisibleTo(s.screen.get()));
        QTest::mouseClick(strip, Qt::LeftButton);
        QVERIFY(details->isVisibleTo(s.screen.get()));
        QCOMPARE(details->text(), QString("worker error 500 (HTTP 500)"));
        QTest::mouseClick(details, Qt::LeftButton); // a tap on the details themselves
        QVERIFY(!details->isVisibleTo(s.screen.get()));
        QTest::mouseClick(strip, Qt::LeftButton);
        QVERIFY(details->isVisibleTo(s.screen.get()));
        QTest::mouseClick(strip, Qt::LeftButton);
        QVERIFY(!details->isVisibleTo(s.screen.get()));
        QTest::mouseClick(strip, Qt::LeftButton);
        s.rig.app->say("Another one", QString("more"));
        QVERIFY(!details->isVisibleTo(s.screen.get()));
    }

    void statusCardLines() {
        Screen s(readyStatus({{"cloud", QJsonObject{{"alive", true}, {"online_since", 1.5e9}}}}));
        QVERIFY(s.text("status-line").startsWith("Status: Online since "));
        QCOMPARE(s.text("console-line"), QString("QL5 · 10.0.0.5"));
        QCOMPARE(s.text("version-label"), QString("v1.4.0"));
        s.poll(readyStatus({{"state", "connecting"}}));
        QCOMPARE(s.text("status-line"), QString("Status: Offline"));
        QCOMPARE(s.text("console-line"), QString("Still connecting…")); // the summary's line
        QCOMPARE(s.text("cloud-line"), QString("Tessil isn't signed in to the cloud yet"));
        QCOMPARE(s.find<QLabel>("cloud-line")->property("tone").toString(), QString("error"));
        QCOMPARE(s.find<QLabel>("status-line")->property("tone").toString(), QString("error"));
        const auto lines = s.screen->findChildren<QLabel*>("console-line");
        QVERIFY(std::any_of(lines.begin(), lines.end(),
                            [](QLabel* l) { return l->property("tone").toString() == "warn"; }));
    }

    void ratingAndResidentHint() {
        Screen s(readyStatus({{"rating_offer", QJsonObject{}}}));
        QVERIFY(s.find("rating-row")->isVisibleTo(s.screen.get()));
        s.find<QToolButton>("rating-dismiss")->click();
        s.settle();
        QVERIFY(s.rig.service().calls.contains(R"(POST /rating {"rating":null})"));
        QVERIFY(!s.rig.app->message());
        s.find<QPushButton>("rate-4")->click();
        s.settle();
        QCOMPARE(s.rig.app->message(), QString("Thanks"));
    }

    void warningsLineAndDialog() {
        Screen s(readyStatus({{"config", QJsonObject{{"cloud", true}}}}));
        QCOMPARE(s.text("warnings-line"), QString("Warnings go to the church owner"));
        s.find<QPushButton>("warnings-change")->click();
        QDialog* dialog = openDialog("warnings-dialog");
        QVERIFY(dialog);
        control<QLineEdit>(dialog, "warnings-email")->setText("  av@grace.example ");
        control<QPushButton>(dialog, "warnings-save")->click();
        s.settle();
        QVERIFY(s.rig.service().calls.contains(R"(POST /host {"alert_email":"av@grace.example"})"));
        QCOMPARE(s.rig.app->message(), QString("Warnings address saved"));
    }

    void demoBoardShowsTheNoteAndNoWarnings() {
        Screen s(QJsonObject{{"state", "ready"}, {"config", QJsonObject{{"cloud", true}}}});
        QVERIFY(s.find("demo-note")->isVisibleTo(s.screen.get()));
        QVERIFY(!s.find("warnings-line")->isVisibleTo(s.screen.get()));
    }

    void readinessShowsOffTheDemoBoardOnly() {
        const QJsonObject readiness{
            {"state", "not_armed"},
            {"reasons",
             QJsonArray{QJsonObject{{"code", "schedule"}, {"text", "No service time"}}}}};
        Screen real(readyStatus({{"readiness", readiness}}));
        QVERIFY(real.find("readiness-banner")->isVisibleTo(real.screen.get()));
        QWidget* banner = real.find("readiness-banner");
        real.poll(readyStatus({{"readiness", readiness}}));
        QCOMPARE(real.find("readiness-banner"), banner); // updated in place, not rebuilt

        Screen demo(QJsonObject{{"state", "ready"}, {"readiness", readiness}});
        QVERIFY(!demo.find("readiness-place")->isVisibleTo(demo.screen.get()));
    }

    void holdingTheVersionTogglesDeveloperMode() {
        Screen s;
        auto* press = s.screen->findChild<QTimer*>("version-press");
        QVERIFY(press);
        press->setInterval(1); // the hold itself is two seconds
        QVERIFY(!s.find("dev-chip")->isVisibleTo(s.screen.get()));
        QTest::mousePress(s.find("version-label"), Qt::LeftButton);
        QTRY_VERIFY(s.rig.app->devMode());
        QVERIFY(s.find("dev-chip")->isVisibleTo(s.screen.get()));
    }
};

QTEST_MAIN(TestMainScreen)
#include "test_main_screen.moc"
