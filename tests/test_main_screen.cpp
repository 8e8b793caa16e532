/*
 * Tests the main screen and its cards over an AppState that runs on virtual time with a fake
 * service. A Screen sets the fake's answers, starts the rig, builds the MainScreen and lets its
 * first load finish; a test then changes the answers, presses controls found by object name, and
 * advances the clock or settles. It checks the widgets, the list of calls the service received,
 * and the app's message. Changed answers show after the next poll or reload, not at once. Layout,
 * focus, painting and animation still run on Qt's real event loop, so those tests show the window
 * and wait.
 */
#include "screens/connections_card.h"
#include "screens/main_screen.h"
#include "screens/mode_card.h"
#include "support/app_rig.h"
#include "support/fake_cloud.h"
#include "support/find.h"
#include "tray.h"
#include "views/common.h"
#include "views/connect_ai_card.h"
#include "views/connector_handoff.h"
#include "views/info_card.h"
#include "views/readable_column.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a paint event and 0 for others. Returning false passes the
        // event on, so the watched widget still paints as usual.
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

// A status with a real console, in Safe Mode and allowed to arm. Entries in extra replace whole
// top-level values and are not merged: {"config": {"cloud": true}} also drops apply_ttl_s and
// max_step_db, so a test that needs those must give them again.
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

// The default of 119.6 s shows as 2:00. The arming object is replaced whole, so can_apply is
// absent here.
QJsonObject controlStatus(double remaining = 119.6) {
    return readyStatus(
        {{"arming", QJsonObject{{"mode", "APPLY"}, {"apply_remaining_s", remaining}}}});
}

QJsonObject notArmed(QJsonArray reasons, QJsonArray notices = {}) {
    return QJsonObject{{"state", "not_armed"}, {"reasons", reasons}, {"notices", notices}};
}

// A shared link as the service lists it, made `age` before now and never used.
QJsonObject unusedLink(const QString& id, const QString& name, const QDateTime& made) {
    // `made` is the moment of creation itself; callers reckon it from the rig's clock. The text
    // holds whole seconds, so one second is the finest step a test can take. Without last_used_at
    // the link counts as unused and its row reads "Waiting for … to connect".
    return QJsonObject{{"id", id}, {"name", name}, {"created_at", made.toString(Qt::ISODate)}};
}

// Sets config anew with the 90 s of Control Mode and the cloud flag. There is no alert address and
// no step limit in it.
QJsonObject cloudStatus(bool cloud) {
    return readyStatus({{"config", QJsonObject{{"apply_ttl_s", 90}, {"cloud", cloud}}}});
}

const QJsonObject oneBlock{
    {"blocks", QJsonArray{QJsonObject{
                   {"day", "sun"}, {"start", "09:00"}, {"end", "10:30"}, {"label", "Service"}}}}};

// One main screen over an AppState on virtual time with a fake service.
struct Screen {
    // Declared before the screen and so destroyed after it: the screen holds a reference to the
    // AppState that the rig owns.
    Rig rig;
    std::unique_ptr<MainScreen> screen;
    QList<QUrl> opened;
    // `before` sets the rig up further before it starts.
    explicit Screen(QJsonObject status = readyStatus(), std::function<void(Rig&)> before = {}) {
        // The order matters. `before` may swap the service client or add sign-in, which has to be
        // in place when the rig starts. The status and the schedule are set after it, so a GET
        // /schedule reply given in `before` is overwritten with oneBlock.
        if (before)
            before(rig);
        rig.service().statusDoc = status;
        rig.service().replies["GET /schedule"] = oneBlock;
        rig.started();
        // Records the address and reports success. A test that wants the opening to fail puts in
        // its own opener after construction.
        rig.urlOpener = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        screen = std::make_unique<MainScreen>(*rig.app);
        QCoreApplication::processEvents();
        rig.clock.settle(); // the first load
    }
    // On screen at this size and active, for what is about places and the focus.
    void show(QSize size = {860, 720}) {
        screen->resize(size);
        // Focus and key handling need an active window, so this waits until the window system says
        // it is one. Tests that look at texts and calls alone skip it and use isVisibleTo, which
        // also works in a window that was not shown.
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        QCoreApplication::processEvents();
    }
    // Where the control is now, in the window, once the layouts have settled.
    QRect place(const QString& id) {
        // One pass over the events can leave new layout requests from nested widgets behind, so
        // several passes run before measuring. The result is relative to the window, so it also
        // changes when the page scrolls.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        QWidget* widget = find(id);
        return QRect(widget->mapTo(screen.get(), QPoint(0, 0)), widget->size());
    }
    QScrollBar* scrollBar() { return find<QScrollArea>("main-scroll")->verticalScrollBar(); }
    QString focused() {
        QWidget* widget = QApplication::focusWidget();
        return widget ? widget->objectName() : "(none)";
    }
    template <class T = QWidget> T* find(const QString& id) { return control<T>(screen.get(), id); }
    // The text of the shown control with this identifier.
    QString text(const QString& id) {
        // More than one label can share an identifier, such as "console-line", with a single one
        // in use at a time. The first that is not hidden wins; "(none shown)" stands for no such
        // label, so a test can compare against it.
        for (QLabel* label : screen->findChildren<QLabel*>(id))
            if (label->isVisibleTo(screen.get()))
                return label->text();
        return "(none shown)";
    }
    // Lets queued work (a closed dialog) run, then what falls due now.
    void settle() {
        // Queued Qt events come first because closing a dialog may start the work that the clock
        // then has to finish.
        QCoreApplication::processEvents();
        rig.clock.settle();
    }
    // The new status is not pushed to the screen. Moving the clock by 2 s makes the next poll due,
    // and that poll fetches it.
    void poll(QJsonObject status) {
        rig.service().statusDoc = status;
        rig.clock.advance(2s);
    }
};
} // namespace

class TestMainScreen : public QObject {
    Q_OBJECT
private slots:
    // The rig is built but not started, so no status has come. The body must stay on its waiting
    // page and the glyph must name the program instead of a mode.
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
        // The reply and the armed status are both set before the confirm button is pressed,
        // because the status is read again as part of arming. Set later, the screen would still
        // find Safe Mode there.
        s.rig.service().replies["POST /arm"] = QJsonObject{{"ok", true}};
        s.rig.service().statusDoc =
            readyStatus({{"arming", QJsonObject{{"mode", "APPLY"}, {"apply_remaining_s", 119.6}}}});
        control<QPushButton>(dialog, "arm-confirm")->click();
        s.settle();
        // The call is compared with its body, so the sender's name in the request is part of what
        // is checked.
        QVERIFY(s.rig.service().calls.contains(R"(POST /arm {"by":"tessil-desktop"})"));
        QCOMPARE(s.rig.app->message(), QString("Control Mode on for 2 minutes"));
        QCOMPARE(s.find<InfoCard>("mode-card")->titleLabel()->text(), QString("Control Mode"));
        QCOMPARE(s.text("apply-remaining"), QString("Control Mode · 2:00 left"));
        QCOMPARE(s.text("mode-glyph"), QString("●"));
        // The screen takes the service's count as it comes: 61 s reads 1:01, whatever it had
        // counted down to. When a later status says ADVISORY the card goes back to Safe Mode
        // without a press here.
        s.poll(
            readyStatus({{"arming", QJsonObject{{"mode", "APPLY"}, {"apply_remaining_s", 61}}}}));
        QCOMPARE(s.text("apply-remaining"), QString("Control Mode · 1:01 left"));
        s.poll(readyStatus());
        QCOMPARE(s.find<InfoCard>("mode-card")->titleLabel()->text(), QString("Safe Mode"));
    }

    // Double-clicking Back to Safe Mode: the second click lands on Switch to Control Mode…,
    // shown in its place, and is no request of its own. A click after the double-click time is.
    void secondClickOnTheSwappedButtonIsIgnored() {
        // The interval belongs to the whole application, so the old value is kept and put back at
        // the end. At 50 ms the final wait stays short.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(50);
        ModeCard card;
        QSignalSpy arms(&card, &ModeCard::armRequested);
        QSignalSpy disarms(&card, &ModeCard::disarmRequested);
        // The card is used alone, without an AppState, so the test decides the exact moment at
        // which the two buttons change places: between the first click and the second.
        card.present(TessilStatus(controlStatus()), false, 119);
        card.show();
        auto* disarm = control<QPushButton>(&card, "disarm");
        auto* arm = control<QPushButton>(&card, "arm");
        QTest::mouseClick(disarm, Qt::LeftButton);
        card.present(TessilStatus(readyStatus()), false, 0);
        // The double click and the extra click fall on the button that has just appeared. None of
        // them may ask to arm, though the button is visible and enabled.
        QTest::mouseDClick(arm, Qt::LeftButton);
        QTest::mouseClick(arm, Qt::LeftButton);
        QCOMPARE(disarms.count(), 1);
        QCOMPARE(arms.count(), 0);
        // Once the double-click interval is over, a click arms.
        QVERIFY(QTest::qWaitFor([&] {
            // A click that still falls inside the interval is ignored and the wait tries again.
            // The first click that is accepted ends the wait, which is why the count afterwards is
            // exactly 1.
            QTest::mouseClick(arm, Qt::LeftButton);
            return arms.count() > 0;
        }));
        QCOMPARE(arms.count(), 1);
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
    }

    // Enter answers with Cancel: only a press of the emphasised button arms.
    void cancellingTheConfirmationSendsNothing() {
        Screen s;
        s.find<QPushButton>("arm")->click();
        QDialog* dialog = openDialog("arm-dialog");
        // Cancel is the default button, so Return from anywhere in the dialog closes it without
        // arming. The confirm button has its look from the "emphasised" property instead, since
        // making it the default would also give it the Enter key.
        QVERIFY(control<QPushButton>(dialog, "arm-dialog-cancel")->isDefault());
        auto* confirm = control<QPushButton>(dialog, "arm-confirm");
        QVERIFY(!confirm->isDefault());
        QCOMPARE(confirm->property("emphasised"), QVariant(true));
        QTest::keyClick(dialog, Qt::Key_Return);
        s.settle();
        QVERIFY(!openDialog("arm-dialog"));
        QCOMPARE(s.rig.service().count("POST /arm"), 0);
        s.find<QPushButton>("arm")->click();
        openDialog("arm-dialog")->reject(); // clicked outside, or Escape
        s.settle();
        QCOMPARE(s.rig.service().count("POST /arm"), 0);
    }

    void shortControlModeIsLessThanAMinute() {
        // 20 s would make a poor count of minutes, so the wording changes to "less than a minute".
        // The card, the question and the message after arming each say it, and all three are
        // checked.
        Screen s(readyStatus({{"config", QJsonObject{{"apply_ttl_s", 20}}}}));
        QCOMPARE(s.text("mode-text"),
                 QString("Reads only. Switch to Control Mode to let an AI you've allowed make "
                         "small, logged changes for less than a minute."));
        s.find<QPushButton>("arm")->click();
        QDialog* dialog = openDialog("arm-dialog");
        QCOMPARE(control<QLabel>(dialog, "arm-text")->text(),
                 QString("For less than a minute an AI you've allowed can make small, logged "
                         "changes to gain, faders and mutes on QL5 · 10.0.0.5."));
        control<QPushButton>(dialog, "arm-confirm")->click();
        s.settle();
        QCOMPARE(s.rig.app->message(), QString("Control Mode on for less than a minute"));
    }

    // Checks the "mode" property that the widgets carry, not their colours. It has to follow the
    // service in both directions, and the chip must go again when Safe Mode returns.
    void controlModeStandsOut() {
        Screen s(controlStatus());
        QCOMPARE(s.find("mode-card")->property("mode").toString(), QString("control"));
        QCOMPARE(s.find("mode-glyph")->property("mode").toString(), QString("control"));
        QVERIFY(s.find("mode-chip")->isVisibleTo(s.screen.get()));
        s.poll(readyStatus());
        QCOMPARE(s.find("mode-card")->property("mode").toString(), QString("safe"));
        QVERIFY(!s.find("mode-chip")->isVisibleTo(s.screen.get()));
    }

    // Every second between polls while shown, from the service's last count, in a label that
    // keeps its size; hidden, it rests and is set right when shown again.
    void countdownTicksEverySecond() {
        // The figures by second: 119.6 shows 2:00, one tick makes 1:59, the poll at 2 s brings 100
        // and shows 1:40, the next tick 1:39. While hidden, the poll at 4 s brings 100 again but
        // the label rests at 1:39; showing the screen sets it to 1:40.
        Screen s(controlStatus());
        s.show();
        auto* left = s.find<QLabel>("apply-remaining");
        // The size is compared after ticks and polls: a label that grew or shrank with its digits
        // would have the layout move its neighbours.
        const QSize size = left->size();
        QCOMPARE(left->text(), QString("Control Mode · 2:00 left"));
        s.rig.clock.advance(1s);
        QCOMPARE(left->text(), QString("Control Mode · 1:59 left"));
        QCOMPARE(s.find("mode-glyph")->toolTip(), QString("Control Mode · 1:59 left"));
        s.rig.service().statusDoc = controlStatus(100);
        s.rig.clock.advance(1s); // a poll: the service's count again
        QCOMPARE(left->text(), QString("Control Mode · 1:40 left"));
        s.rig.clock.advance(1s);
        QCOMPARE(left->text(), QString("Control Mode · 1:39 left"));
        QCOMPARE(left->size(), size);
        s.screen->hide();
        s.rig.clock.advance(1s); // a poll with the same count, and no tick
        QCOMPARE(left->text(), QString("Control Mode · 1:39 left"));
        s.screen->show();
        QCOMPARE(left->text(), QString("Control Mode · 1:40 left"));
    }

    // A tick repaints the countdown alone, not the rounded card behind it.
    void countdownTickRepaintsOnlyItself() {
        // From 100 minutes, wider than the room first kept, down past 99:59.
        Screen s(controlStatus(6000));
        QWidget* card = s.find("mode-card");
        QWidget* left = s.find("apply-remaining");
        // Installed before the window is shown so that the first paints are counted too. Waiting
        // for both proves the counters work, and resetting them after that leaves just what the
        // tick causes.
        PaintCounter cardPaints(card), labelPaints(left);
        s.show();
        QTRY_VERIFY(cardPaints.count > 0 && labelPaints.count > 0); // the first paint
        cardPaints.count = labelPaints.count = 0;
        const QSize size = left->size();
        s.rig.clock.advance(1s);
        // The label's paint is awaited first. By then the tick has been drawn, so a count of 0 for
        // the card means it was left alone and not merely that it was late.
        QTRY_VERIFY(labelPaints.count > 0);
        QCOMPARE(cardPaints.count, 0);
        QCOMPARE(left->size(), size);
    }

    // The countdown draws its whole line, ending at its right edge, and a tick changes the
    // pixels of the one digit that changed and nothing else.
    void countdownTickRedrawsOnlyItsDigit() {
        // A whole 119 s gives 1:59 and then 1:58, a step in which a single digit changes. From
        // 2:00 to 1:59 three digits would.
        Screen s(controlStatus(119));
        s.show();
        auto* left = s.find<QLabel>("apply-remaining");
        // Pending events are handled first so that the text just set is what gets drawn. Both
        // pictures are brought to one pixel format so that equal colours compare equal.
        const auto shot = [&] {
            QCoreApplication::processEvents();
            return left->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage before = shot();
        QCOMPARE(left->text(), QString("Control Mode · 1:59 left"));
        s.rig.clock.advance(1s);
        QCOMPARE(left->text(), QString("Control Mode · 1:58 left"));
        const QImage after = shot();

        // The top left corner is taken as the background. This holds as long as the text does not
        // reach that pixel; the line is set to the right, away from it.
        const QRgb fill = before.pixel(0, 0);
        // Both ranges start inside out, from the width and to -1, so the first pixel found sets
        // both ends. If no pixel changed, changedTo stays -1 and the check on it below fails.
        int inkFrom = before.width(), inkTo = -1, changedFrom = after.width(), changedTo = -1;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) != fill) {
                    inkFrom = std::min(inkFrom, x);
                    inkTo = std::max(inkTo, x);
                }
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    changedFrom = std::min(changedFrom, x);
                    changedTo = std::max(changedTo, x);
                }
            }
        // The picture is measured in device pixels and the font metrics in logical ones, so
        // lengths are multiplied by the ratio before they are compared.
        const qreal ratio = before.devicePixelRatio();
        const QFontMetrics metrics(left->font());
        const int right = qRound(left->contentsRect().right() * ratio);
        const int line = qRound(metrics.horizontalAdvance(left->text()) * ratio);
        // The text must start one line's width before the right edge, give or take 4 logical
        // pixels. A line cut off at the front or set to the left would start elsewhere.
        QVERIFY2(qAbs(inkFrom - (right - line)) <= 4 * ratio, qPrintable(QString::number(inkFrom)));
        QVERIFY2(inkTo <= right && inkTo >= right - metrics.horizontalAdvance("t ") * ratio,
                 qPrintable(QString::number(inkTo)));
        const int tail = qRound(metrics.horizontalAdvance(" left") * ratio);
        const int digit = qRound(metrics.horizontalAdvance('0') * ratio);
        QVERIFY(changedTo >= 0);
        // The digit that changes stands just before " left". With right at 200, a tail of 24 and a
        // digit 7 wide, changes are allowed in columns 167 to 178: the digit's own place with 2
        // pixels to spare on either side.
        QVERIFY2(changedFrom >= right - tail - digit - 2 && changedTo <= right - tail + 2,
                 qPrintable(QStringLiteral("%1–%2").arg(changedFrom).arg(changedTo)));
    }

    // The card's header and lines follow who is signed in, the build and the service's cloud.
    void connectionsCardForms_data() {
        // `action` is the object name of the button in the card's header, empty when there is
        // none, and `enabled` counts only with a button. `hint` says whether the sign-in hint
        // exists. The rows show that the cloud alone does not decide: without it the button works
        // in a sign-in build and is disabled in the other.
        QTest::addColumn<bool>("signInBuild");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hint");
        QTest::newRow("signed in") << true << true << true << "mint-seat" << true << false;
        QTest::newRow("sign-in path") << true << false << true << "" << false << true;
        QTest::newRow("sign-in build, no cloud")
            << true << false << false << "new-connection" << true << true;
        QTest::newRow("no sign-in") << false << false << true << "new-connection" << true << false;
        QTest::newRow("no sign-in, no cloud")
            << false << false << false << "new-connection" << false << false;
    }
    void connectionsCardForms() {
        QFETCH(bool, signInBuild);
        QFETCH(bool, signedIn);
        QFETCH(bool, cloud);
        QFETCH(QString, action);
        QFETCH(bool, enabled);
        QFETCH(bool, hint);
        auto port = std::make_shared<FakeAuthPort>();
        // The port and the seat client must be in the rig before it starts. Without them the app
        // runs as a build that has no sign-in.
        Screen s(cloudStatus(cloud), [&](Rig& rig) {
            if (!signInBuild)
                return;
            rig.auth = port;
            rig.seats = std::make_shared<FakeSeatClient>(rig.clock);
        });
        if (signedIn)
            port->signIn("pat@grace.example"); // after the start, which ends a leftover session
        s.settle();
        auto* card = s.find<InfoCard>("connections-card");
        // A null header is a valid result. QString() compares equal to the empty name in the
        // table, so the row without a button passes through the same check.
        auto* header = card->trailing()->findChild<QPushButton*>();
        QCOMPARE(header ? header->objectName() : QString(), action);
        if (header)
            QCOMPARE(header->isEnabled(), enabled);
        QCOMPARE(card->findChild<QLabel*>("seat-sign-in-hint") != nullptr, hint);
        QCOMPARE(card->findChild<QWidget*>("advanced-device-mint") != nullptr, signedIn);
        if (!header && signInBuild) {
            // The sign-in path: the phone's code, or this computer through the dialog.
            QVERIFY(card->findChild<ConnectAiCard*>());
            // On the sign-in path the card's body has its own "new-connection" button. It leads to
            // the dialog for adding an AI, not to the one that asks for a link's name.
            card->body()->findChild<QPushButton*>("new-connection")->click();
            s.settle();
            QDialog* dialog = openDialog("add-ai-dialog");
            QVERIFY(dialog);
            dialog->reject();
            s.settle();
        }
    }

    // Links never used for more than 14 days wait behind a button that shows them.
    void neverUsedLinksWaitAfterTwoWeeks() {
        Screen s(cloudStatus(true));
        // Ages are judged by the rig's virtual clock, so the dates are reckoned from it. Link "a"
        // is exactly 14 days old and still shows; "b" is one second older and waits. With "c" that
        // makes the 2 on the button, as the revoked "d" is not counted.
        const QDateTime now = s.rig.clock.now();
        s.rig.service().replies["GET /connections"] = QJsonObject{
            {"connections",
             QJsonArray{unusedLink("a", "Claude", now.addDays(-14)),
                        unusedLink("b", "Cursor", now.addDays(-14).addSecs(-1)),
                        unusedLink("c", "Gemini", now.addDays(-30)),
                        QJsonObject{{"id", "d"}, {"name", "Old"}, {"revoked_at", "2026-01-01"}}}}};
        // The first load ran before these links were set, so the list has to be asked for again.
        s.find<QToolButton>("refresh")->click();
        s.settle();
        QCOMPARE(s.text("conn-name-a"), QString("Waiting for Claude to connect"));
        QVERIFY(!s.screen->findChild<QWidget*>("conn-name-b"));
        QVERIFY(!s.screen->findChild<QWidget*>("conn-name-d")); // revoked
        auto* show = s.find<QPushButton>("show-old-unused");
        QCOMPARE(show->text(), QString("Show 2 links that were never used"));
        show->click();
        QVERIFY(s.find("conn-name-b")->isVisibleTo(s.screen.get()));
        QVERIFY(s.find("conn-name-c")->isVisibleTo(s.screen.get()));
        QVERIFY(!show->isVisibleTo(s.screen.get()));
        // A poll brings the status anew; it must not fold the links away again once the user has
        // opened them.
        s.poll(cloudStatus(true)); // the revealed stay revealed
        QVERIFY(s.find("conn-name-b")->isVisibleTo(s.screen.get()));
    }

    void refreshKeyAsksAgain() {
        Screen s;
        s.screen->show();
        QVERIFY(QTest::qWaitForWindowActive(s.screen.get()));
        // Polls are counted before the key press because the start has already made some. The wait
        // below settles the virtual clock on each try, since the shortcut's press is released in
        // real time and its requests then run on the rig's.
        const int polls = s.rig.service().count("GET /status");
        QTest::keyClick(s.screen.get(), Qt::Key_F5);
        // A shortcut presses its button the way a click looks: after a moment.
        QTRY_VERIFY((s.settle(), s.rig.service().count("GET /status") > polls));
    }

    // Records that share an id, or have none, each keep a row; a reload of the same list keeps
    // the same rows.
    void everyRecordKeepsARow() {
        Screen s(cloudStatus(true));
        const QDateTime now = s.rig.clock.now();
        // One record lacks the id key and another has an empty id. Both end up with the object
        // name "conn-name-", so the rows cannot be told apart by name and have to be compared in
        // order.
        QJsonObject noId = unusedLink("", "Gemini", now);
        noId.remove("id");
        s.rig.service().replies["GET /connections"] =
            QJsonObject{{"connections", QJsonArray{unusedLink("a", "Claude", now), noId,
                                                   unusedLink("a", "Cursor", now),
                                                   unusedLink("", "ChatGPT", now)}}};
        s.find<QToolButton>("refresh")->click();
        s.settle();
        // Joins name and text of each row in the order of the widgets, so a lost row, a swapped
        // pair or a wrong text shows up in one comparison.
        const auto names = [&] {
            QStringList shown;
            for (QLabel* label : s.find("connections-card")
                                     ->findChildren<QLabel*>(QRegularExpression("^conn-name-")))
                shown << label->objectName() + '=' + label->text();
            return shown;
        };
        const QStringList four{"conn-name-a=Waiting for Claude to connect",
                               "conn-name-=Waiting for Gemini to connect",
                               "conn-name-a=Waiting for Cursor to connect",
                               "conn-name-=Waiting for ChatGPT to connect"};
        QCOMPARE(names(), four);
        const auto revokes =
            s.find("connections-card")->findChildren<QPushButton*>(QRegularExpression("^revoke-"));
        QCOMPARE(revokes.size(), 4);
        // Without an id there is nothing to tell the service; the second "a" is its own.
        QCOMPARE(s.find<QPushButton>("revoke-")->isEnabled(), false);
        // The third button belongs to the second record with id "a". The question must name
        // Cursor; a lookup by id would have found Claude first.
        revokes[2]->click();
        QDialog* dialog = openDialog("revoke-dialog");
        QCOMPARE(dialog->windowTitle(), QString("Revoke 'Cursor'?"));
        dialog->reject();
        s.settle();

        // The same list is loaded again. The buttons are compared as pointers, so rows that were
        // deleted and made anew would fail even with the same texts.
        s.find<QToolButton>("refresh")->click();
        s.settle();
        QCOMPARE(names(), four);
        QCOMPARE(
            s.find("connections-card")->findChildren<QPushButton*>(QRegularExpression("^revoke-")),
            revokes);
    }

    // A list of links longer than any church has stops at the cap with a line counting the
    // rest, and a poll that brings the same list keeps every row.
    void longConnectionListsAreCapped_data() {
        // The cap is 200 rows and the line counts what lies beyond it: 201 links leave 1 and 10000
        // leave 9800. At exactly 200 no line shows.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("notShown");
        QTest::newRow("a few") << 3 << 3 << "";
        QTest::newRow("at the cap") << 200 << 200 << "";
        QTest::newRow("one over") << 201 << 200 << "1 more not shown";
        QTest::newRow("far over") << 10000 << 200 << "9800 more not shown";
    }
    void longConnectionListsAreCapped() {
        QFETCH(int, size);
        Screen s(cloudStatus(true));
        const QDateTime now = s.rig.clock.now();
        QJsonArray links;
        for (int i = 0; i < size; ++i)
            links.append(unusedLink(QString("c%1").arg(i), "Claude", now));
        s.rig.service().replies["GET /connections"] = QJsonObject{{"connections", links}};
        s.find<QToolButton>("refresh")->click();
        s.settle();
        auto* card = s.find("connections-card");
        // The pointers are kept and compared again after the poll, which shows that the same rows
        // stay and are not rebuilt from an unchanged list.
        const auto tiles = card->findChildren<ConnectionTile*>();
        QTEST(int(tiles.size()), "rows");
        QFETCH(QString, notShown);
        QCOMPARE(s.text("conn-not-shown"), notShown.isEmpty() ? "(none shown)" : notShown);
        s.poll(cloudStatus(true));
        QCOMPARE(card->findChildren<ConnectionTile*>(), tiles);
    }

    // An empty name makes "My AI"; a make that fails opens nothing and still reloads.
    void addingASharedLink() {
        Screen s(cloudStatus(true));
        // With the make refused there is no link to show, so the dialog that shows a link once
        // must stay away. The list is still loaded again, exactly once more than before.
        s.rig.service().refusals["POST /connections"] = "cloud_unreachable";
        const int loads = s.rig.service().count("GET /connections");
        s.find<QPushButton>("new-connection")->click();
        QDialog* dialog = openDialog("new-connection-dialog");
        QVERIFY(dialog);
        // Blanks alone count as no name: they are cut off and "My AI" is sent in their place. The
        // request also says "apply": false.
        control<QLineEdit>(dialog, "new-connection-name")->setText("   ");
        control<QPushButton>(dialog, "new-connection-confirm")->click();
        s.settle();
        QVERIFY(
            s.rig.service().calls.contains(R"(POST /connections {"name":"My AI","apply":false})"));
        QVERIFY(!openDialog("connection-once-dialog"));
        QCOMPARE(s.rig.service().count("GET /connections"), loads + 1);
    }

    // Opening the question and closing it again must not reach the service. The call is sent by
    // the confirm button, not by the one in the row.
    void revokeAsksFirst() {
        Screen s(cloudStatus(true));
        s.rig.service().replies["GET /connections"] =
            QJsonObject{{"connections", QJsonArray{unusedLink("a", "Claude", s.rig.clock.now())}}};
        s.find<QToolButton>("refresh")->click();
        s.settle();
        s.find<QPushButton>("revoke-a")->click();
        QDialog* dialog = openDialog("revoke-dialog");
        QVERIFY(dialog);
        QCOMPARE(control<QLabel>(dialog, "revoke-text")->text(),
                 QString("Claude loses access right away. You can add it again any time."));
        dialog->reject();
        s.settle();
        QCOMPARE(s.rig.service().count("POST /connections/revoke"), 0);
    }

    // A dialog about a long name wraps it: its heading and text ask no more than a line's width.
    void longNamesWrapInTheirDialog() {
        Screen s(cloudStatus(true));
        // 300 letters without a space offer no place to break at a word. A label that wraps only
        // between words would ask for the whole length and widen the dialog far past the 600
        // pixels allowed.
        const QString name(300, 'W');
        s.rig.service().replies["GET /connections"] =
            QJsonObject{{"connections", QJsonArray{unusedLink("a", name, s.rig.clock.now())}}};
        s.find<QToolButton>("refresh")->click();
        s.settle();
        s.find<QPushButton>("revoke-a")->click();
        QDialog* dialog = openDialog("revoke-dialog");
        QVERIFY(dialog);
        QVERIFY2(dialog->minimumSizeHint().width() < 600,
                 qPrintable(QString::number(dialog->minimumSizeHint().width())));
        QVERIFY(control<QLabel>(dialog, "revoke-text")->text().startsWith(name));
        dialog->reject();
        s.settle();
    }

    // A revoke the service did not do says so; the link stays listed.
    void revokeOutcome_data() {
        // The service counts as having revoked only when it answers "revoked": true. False and an
        // empty answer get the same sentence, and a refusal adds the service's own words to it, so
        // the user is not told that access has ended when it may not have.
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("said");
        QTest::newRow("revoked") << QJsonObject{{"revoked", true}} << QString()
                                 << "Connection revoked";
        QTest::newRow("not revoked") << QJsonObject{{"revoked", false}} << QString()
                                     << "Couldn't revoke the connection; it may still have access.";
        QTest::newRow("no answer") << QJsonObject{} << QString()
                                   << "Couldn't revoke the connection; it may still have access.";
        QTest::newRow("refused") << QJsonObject{} << "Only the owner can revoke shared links."
                                 << "Couldn't revoke the connection. Only the owner can revoke "
                                    "shared links.";
    }
    void revokeOutcome() {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, refusal);
        QFETCH(QString, said);
        Screen s(cloudStatus(true));
        s.rig.service().replies["GET /connections"] =
            QJsonObject{{"connections", QJsonArray{unusedLink("a", "Claude", s.rig.clock.now())}}};
        s.rig.service().replies["POST /connections/revoke"] = reply;
        // The refusal is entered only for the row that has one, so that the other rows are
        // answered with `reply`.
        if (!refusal.isEmpty())
            s.rig.service().refusals["POST /connections/revoke"] = refusal;
        s.find<QToolButton>("refresh")->click();
        s.settle();
        s.find<QPushButton>("revoke-a")->click();
        control<QPushButton>(openDialog("revoke-dialog"), "revoke-confirm")->click();
        s.settle();
        QVERIFY(s.rig.service().calls.contains(R"(POST /connections/revoke {"id":"a"})"));
        QCOMPARE(s.text("banner"), said);
    }

    void screenGoingAwayWithTheDialogOpenSendsNothing() {
        Screen s;
        s.find<QPushButton>("arm")->click();
        QVERIFY(openDialog("arm-dialog"));
        // Destroying the screen must take its open dialog along and end the wait for an answer
        // without treating it as a yes.
        s.screen.reset(); // the routing shows another screen
        s.settle();
        QVERIFY(!openDialog("arm-dialog"));
        QCOMPARE(s.rig.service().count("POST /arm"), 0);
    }

    void armIsEnabledOnlyWhenPossible_data() {
        // Arming needs both: a state of "ready" and a service that permits it. The second and
        // third rows each take one of them away.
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
        // Starts from an empty config, which replaces the one in readyStatus; otherwise its 90 s
        // would also reach the "absent" row. Without a value the text says 15 minutes, and 90 s, a
        // minute and a half, reads as 2.
        QJsonObject config;
        if (!ttl.isNull())
            config["apply_ttl_s"] = ttl;
        Screen s(readyStatus({{"config", config}}));
        const auto labels = s.find<InfoCard>("mode-card")->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
            return l->text().contains("small, logged changes for " + minutes + " minutes.");
        }));
    }

    // A request that cannot be served now is turned down with a word, never served later by
    // itself; one that can opens the question.
    void trayRequestIsServedOnlyWhenItCanBe() {
        // While connecting, the request is answered with a message and forgotten. The poll that
        // makes the console ready must therefore open nothing; a question that popped up by itself
        // later would surprise the user. A second request, made when ready, does open it.
        Screen s(readyStatus({{"state", "connecting"}}));
        s.rig.app->requestArmConfirm();
        QCoreApplication::processEvents();
        QVERIFY(!openDialog("arm-dialog"));
        QCOMPARE(s.rig.app->message(),
                 QString("Control Mode can't be switched on now — the console isn't ready."));
        s.poll(readyStatus());
        QCoreApplication::processEvents();
        QVERIFY(!openDialog("arm-dialog"));
        s.rig.app->requestArmConfirm();
        QCoreApplication::processEvents();
        QDialog* dialog = openDialog("arm-dialog");
        QVERIFY(dialog);
        // The request is cleared once it is served, so the same one cannot open a second question.
        QVERIFY(!s.rig.app->armConfirmRequested());
        dialog->reject();
    }

    void audioInputFixOpensItsDialog() {
        Screen s;
        // The fix is carried out through a request flag on the AppState: fixReadiness raises it,
        // the screen answers with the dialog, and the flag is down again afterwards.
        auto fix = s.rig.app->fixReadiness(
            ReadinessReason(QJsonObject{{"fix", QJsonObject{{"action", "audio_input"}}}}));
        s.settle();
        QDialog* dialog = openDialog("audio-input-dialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Audio input"));
        QVERIFY(!s.rig.app->audioInputRequested());
        // The picker in it re-checks readiness after a save, then refreshes the status.
        QVERIFY(control<QRadioButton>(dialog, "audio-device-default")->isChecked());
        // Counts are taken just before the save because the start has made calls of its own. The
        // re-check must happen once; the status may be read more than once.
        const int polls = s.rig.service().count("GET /status");
        const int rechecks = s.rig.service().count("POST /readiness");
        control<QPushButton>(dialog, "save-audio-input")->click();
        s.settle();
        QCOMPARE(s.rig.service().count("POST /readiness"), rechecks + 1);
        QVERIFY(s.rig.service().count("GET /status") > polls);
        control<QPushButton>(dialog, "audio-input-close")->click();
        s.settle();
        QVERIFY(!openDialog("audio-input-dialog"));
    }

    // With no browser to open it, a link says so in the window and gives itself to copy.
    void linkThatDoesNotOpenIsOfferedToCopy() {
        Screen s;
        // Still records the address, so the test can tell that opening was tried, but reports that
        // nothing opened it. The address then has to appear in the banner's details, where it can
        // be copied, and in the log.
        s.rig.urlOpener = [&s](const QUrl& url) {
            s.opened << url;
            return false;
        };
        s.find<QPushButton>("open-connectors")->click();
        QCOMPARE(s.opened, QList<QUrl>{claudeConnectorsPage()});
        QCOMPARE(s.text("banner"),
                 QString("Couldn't open the link. It's in the details, to copy."));
        s.find<QPushButton>("banner-more")->click();
        QCOMPARE(s.text("banner-details"), claudeConnectorsPage().toString());
        QVERIFY(s.rig.log.contains("open settings: nothing opened " +
                                   claudeConnectorsPage().toString()));
    }

    void bannerDetailsOpenForOneMessage() {
        Screen s;
        // The second argument is the detail text, kept out of sight until asked for. A message
        // without one has no details button at all, as the last step checks.
        s.rig.app->say("Something went wrong. See details.",
                       QString("worker error 500 (HTTP 500)"));
        auto* strip = s.find<QWidget>("banner-strip");
        auto* details = s.find<QLabel>("banner-details");
        auto* more = s.find<QPushButton>("banner-more");
        QCOMPARE(s.text("banner"), QString("Something went wrong. See details."));
        QVERIFY(!details->isVisibleTo(s.screen.get()));
        QCOMPARE(more->text(), QString("Show details")); // the strip says it opens
        more->click();
        QVERIFY(details->isVisibleTo(s.screen.get()));
        QCOMPARE(more->text(), QString("Hide details"));
        more->click();
        // The button, the strip and the details text all switch the same state: the strip opens
        // it, a tap on the details closes it, the strip opens and closes it again.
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
        // The details are open at this point. A new message must start closed, or its details
        // would show without having been asked for.
        s.rig.app->say("Another one", QString("more"));
        QVERIFY(!details->isVisibleTo(s.screen.get()));
        s.rig.app->say("Saved");
        QVERIFY(!more->isVisibleTo(s.screen.get()));
    }

    // A message comes and goes over the top of the page; nothing under it moves.
    void messagesMoveNothing() {
        Screen s(readyStatus({{"readiness", notArmed({QJsonObject{{"code", "a"}}})}}));
        s.show();
        // Positions are taken before the message and compared while it shows and after it has
        // gone. The strip's top must lie above the banner's bottom edge, which proves it covers
        // the page and does not push it down.
        const QRect banner = s.place("readiness-banner");
        const QRect status = s.place("status-card");
        s.rig.app->say("Service schedule saved");
        QCoreApplication::processEvents();
        QVERIFY(s.find("banner-strip")->isVisible());
        QCOMPARE(s.place("readiness-banner"), banner);
        QCOMPARE(s.place("status-card"), status);
        QVERIFY(s.place("banner-strip").top() < banner.bottom());
        // The message times out on the virtual clock, so 4 s pass here at once.
        s.rig.clock.advance(4s);
        QCoreApplication::processEvents();
        QVERIFY(!s.find("banner-strip")->isVisible());
        QCOMPARE(s.place("status-card"), status);
    }

    // A fix's re-check shows "Checking…" in the banner's room; the page stays where it was.
    void checkingKeepsTheBannersHeight() {
        const QJsonArray reasons{
            QJsonObject{{"code", "wake"},
                        {"text", "This computer may be asleep when the service starts."},
                        {"fix", QJsonObject{{"action", "hardware_wake"}, {"label", "Set wake"}}}},
            QJsonObject{{"code", "b"}, {"text", "The second thing"}}};
        const QJsonArray notices{
            QJsonObject{{"code", "n"}, {"fix", QJsonObject{{"url", "https://example.org/n"}}}}};
        Screen s(readyStatus({{"readiness", notArmed(reasons, notices)}}));
        s.show();
        const int height = s.place("readiness-banner").height();
        const QRect status = s.place("status-card");
        s.rig.service().replies["POST /wake/hardware"] = QJsonObject{{"ok", true}};
        // The next status says "checking" and keeps the notices but not the reasons. The row with
        // the pressed button goes away, and without reserved room the cards below would move up
        // and then down again.
        s.rig.service().statusDoc =
            readyStatus({{"readiness", QJsonObject{{"state", "checking"}, {"notices", notices}}}});
        auto* fix = s.find<QPushButton>("fix-wake");
        // Pressed by keyboard with the focus on it, because a focused button that goes away passes
        // the focus on, and that could scroll the page. The scroll bar must still be at 0.
        fix->setFocus();
        QTest::keyClick(fix, Qt::Key_Space);
        s.settle();
        QVERIFY(s.find("readiness-checking")->isVisible());
        QCOMPARE(s.place("readiness-checking").height(), height);
        QCOMPARE(s.place("status-card"), status);
        QCOMPARE(s.scrollBar()->value(), 0);
        s.poll(readyStatus({{"readiness", notArmed(reasons, notices)}}));
        QCOMPARE(s.place("status-card"), status);
    }

    // Pressing a control disables it while its action runs: it keeps the focus and the page
    // stays where it was, instead of jumping to the next control that can take the focus.
    void busyControlKeepsTheFocusAndThePage() {
        Screen s(readyStatus({{"rating_offer", QJsonObject{}}}));
        // The low window makes the page longer than its view, so that there is something to
        // scroll. At full height a jump of the page could not be seen.
        s.show({860, 420});
        auto* rate = s.find<QPushButton>("rate-3");
        s.find<QScrollArea>("main-scroll")->ensureWidgetVisible(rate);
        rate->setFocus();
        // Taken after the button was brought into view and before the press, so a difference later
        // can only come from the press.
        const int scrolled = s.scrollBar()->value();
        QTest::keyClick(rate, Qt::Key_Space);
        s.settle();
        QVERIFY(s.rig.service().calls.contains(R"(POST /rating {"rating":3})"));
        QCOMPARE(s.focused(), QString("rate-3"));
        QCOMPARE(s.scrollBar()->value(), scrolled);
        // So too while another window is active, as just after a dialog closes.
        QApplication::setActiveWindow(nullptr);
        // Disabled by hand to repeat the busy moment without an active window. The application has
        // no focus widget then, so the window's own memory of it is asked.
        rate->setEnabled(false);
        QCOMPARE(s.screen->focusWidget(), rate);
        QCOMPARE(s.scrollBar()->value(), scrolled);
    }

    // The mode's button gives way to the other one in the same place, and so does the focus.
    void switchingBackPassesTheFocusToTheOtherButton() {
        Screen s(controlStatus());
        s.show({860, 420});
        auto* disarm = s.find<QPushButton>("disarm");
        s.find<QScrollArea>("main-scroll")->ensureWidgetVisible(disarm);
        const int scrolled = s.scrollBar()->value();
        disarm->setFocus();
        // Set before the key press so that the status read after the disarm says Safe Mode. Then
        // "disarm" is hidden and "arm" takes its place, along with the focus and at the same
        // scroll position.
        s.rig.service().statusDoc = readyStatus();
        QTest::keyClick(disarm, Qt::Key_Space);
        s.settle();
        QCOMPARE(s.rig.service().count("POST /disarm"), 1);
        QCOMPARE(s.focused(), QString("arm"));
        QCOMPARE(s.scrollBar()->value(), scrolled);
    }

    // "Got it" hides the hint; the focus goes to the next control below, where it was.
    void gotItHidesTheHint() {
        Screen s(readyStatus({{"config", QJsonObject{{"cloud", true}}}}));
        // Ending the first run this way is what brings the hint up. The cloud flag in the config
        // is needed for the warnings line, whose button is the next stop for the focus.
        s.rig.app->finishFirstRun(true);
        s.show();
        auto* gotIt = s.find<QToolButton>("resident-hint-dismiss");
        QVERIFY(gotIt->isVisible());
        gotIt->setFocus();
        QTest::keyClick(gotIt, Qt::Key_Space);
        QVERIFY(!s.rig.app->residentHintShown());
        QVERIFY(!s.find("resident-hint")->isVisible());
        QCOMPARE(s.focused(), QString("warnings-change"));
        QCOMPARE(s.scrollBar()->value(), 0);
    }

    // Tab goes down the screen as it shows, whatever was built first.
    void tabFollowsTheScreen() {
        const QJsonArray notices{
            QJsonObject{{"code", "n"}, {"fix", QJsonObject{{"url", "https://example.org/n"}}}}};
        // The status turns on the readiness banner with a fix and a notice, the warnings line and
        // the rating row, so that the optional parts of the page are in the chain as well.
        Screen s(readyStatus({{"readiness", notArmed({QJsonObject{{"code", "a"}}}, notices)},
                              {"config", QJsonObject{{"cloud", true}}},
                              {"rating_offer", QJsonObject{}}}));
        s.show();
        s.find("refresh")->setFocus();
        QStringList order{s.focused()};
        // The key goes to whichever widget has the focus at that moment. Starting at "refresh", 11
        // steps give the 12 names compared below; Backtab is then tried at the end and near the
        // start.
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << s.focused();
        }
        QCOMPARE(order, (QStringList{"refresh", "fix-a", "notice-open-n", "notice-dismiss-n",
                                     "warnings-change", "rate-1", "rate-2", "rate-3", "rate-4",
                                     "rate-5", "rating-dismiss", "arm"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(s.focused(), QString("rating-dismiss"));
        s.find("fix-a")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(s.focused(), QString("refresh"));
    }

    void enterPressesTheFocusedControl() {
        Screen s(readyStatus({{"rating_offer", QJsonObject{}}}));
        s.show();
        s.find("rate-2")->setFocus();
        // Return here and keypad Enter below are two different keys in Qt. Each is tried on one
        // control, the second on a button inside the message strip.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        s.settle();
        QVERIFY(s.rig.service().calls.contains(R"(POST /rating {"rating":2})"));
        s.rig.app->say("Couldn't save the schedule.", QString("worker error (HTTP 500)"));
        s.find("banner-more")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(s.find("banner-details")->isVisible());
    }

    void wideWindowKeepsAReadableColumn() {
        Screen s;
        s.show({1600, 720});
        const QRect card = s.place("status-card");
        const int page = s.find<QScrollArea>("main-scroll")->viewport()->width();
        QCOMPARE(card.width(), readableWidth);
        // right() is the last pixel inside the card, hence the extra 1. On a page 1600 wide, a
        // card of 700 from 450 to 1149 leaves 450 on both sides. One pixel of difference is
        // allowed for an odd remainder.
        QVERIFY(qAbs(card.left() - (page - card.right() - 1)) <= 1);
        QCOMPARE(s.place("mode-card").width(), readableWidth);
    }

    // Content that cannot narrow to the readable column takes its room from the margins: the
    // page settles at the window's width instead of growing with every resize.
    void contentWiderThanTheColumnSettles() {
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        auto* page = new ReadableColumn(20);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(20, 20, 20, 20);
        auto* wide = new QWidget;
        // 200 more than the readable width, yet well within the 1600 of the window. The column
        // therefore has to give up margin, not ask for a wider page.
        wide->setMinimumWidth(readableWidth + 200);
        column->addWidget(wide);
        scroll.setWidget(page);
        scroll.resize(1600, 400);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        int resizes = 0;
        struct Count : QObject {
            int* resizes;
            bool eventFilter(QObject*, QEvent* event) override {
                *resizes += event->type() == QEvent::Resize;
                return false;
            }
        } count;
        count.resizes = &resizes;
        // Installed after the window has been exposed, so the resizes of the first layout are not
        // counted. In the rounds that follow a page that has settled gets none; one that grows
        // with its own margins would get one after another.
        page->installEventFilter(&count);
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(page->width(), scroll.viewport()->width());
        QCOMPARE(wide->width(), readableWidth + 200);
        QCOMPARE(resizes, 0);
    }

    // Texts from outside of any length wrap or are cut to the page: the page keeps the window's
    // width, and a poll that changes nothing lays nothing out again.
    void longTextsKeepThePageWidth_data() {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<QString>("endpoint"); // answered with `reply`, when given
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("id"); // the control that shows the text
        // Three kinds of long text: words that can break at spaces, a single word of 70 letters,
        // and one of 300 that is wider than the window.
        const QString prose =
            QStringLiteral("A helper for the evening service that the youth band set up with "
                           "a name that goes on and on and on until it ends");
        const QString word(70, 'A');
        const QString longer(300, 'W');
        const QJsonObject cloud = cloudStatus(true);
        // Gives the link a last use, so that it is not taken for one never used and put behind the
        // button for old links, where its row would not be visible.
        const auto link = [](QJsonObject record) {
            record["id"] = "a";
            record["created_at"] = "2026-01-01T00:00:00Z";
            record["last_used_at"] = "2026-01-01T00:00:00Z";
            return QJsonObject{{"connections", QJsonArray{record}}};
        };
        QTest::newRow("connection name, prose")
            << cloud << "GET /connections" << link({{"name", prose}}) << "conn-name-a";
        QTest::newRow("connection name, one word")
            << cloud << "GET /connections" << link({{"name", word}}) << "conn-name-a";
        QTest::newRow("client name")
            << cloud << "GET /connections" << link({{"name", "x"}, {"client_name", prose + word}})
            << "conn-name-a";
        QTest::newRow("version") << readyStatus({{"version", QString(200, '9')}}) << ""
                                 << QJsonObject() << "version-label";
        QTest::newRow("console model")
            << readyStatus({{"console", QJsonObject{{"console", "ip:10.0.0.5"},
                                                    {"model", longer},
                                                    {"ip", "10.0.0.5"}}}})
            << "" << QJsonObject() << "console-line";
        QJsonObject zone = oneBlock;
        zone["tz"] = "Europe/" + longer;
        QTest::newRow("schedule time zone")
            << readyStatus() << "GET /schedule" << zone << "sched-footnote";
        // Not built on readyStatus: an offline state with a console whose model is long, so that
        // the name ends up in the sentence about the problem. The whole card is measured.
        QTest::newRow("problem line")
            << QJsonObject{{"state", "offline"},
                           {"console", QJsonObject{{"console", "ip:10.0.0.5"}, {"model", longer}}}}
            << "" << QJsonObject() << "status-card";
        QJsonObject next = oneBlock;
        next["next_block"] = QJsonObject{{"day", "sun"}, {"start", "09:00"}, {"label", longer}};
        QTest::newRow("next time's label")
            << readyStatus() << "GET /schedule" << next << "schedule-next";
        QTest::newRow("alert address")
            << readyStatus({{"config", QJsonObject{{"cloud", true},
                                                   {"alert_email", longer + "@grace.example"}}}})
            << "" << QJsonObject() << "warnings-line";
        QTest::newRow("readiness reason")
            << readyStatus(
                   {{"readiness", notArmed({QJsonObject{{"code", "a"}, {"text", longer}}})}})
            << "" << QJsonObject() << "reason-a";
        QTest::newRow("user name")
            << cloud << "GET /users"
            << QJsonObject{{"users", QJsonArray{QJsonObject{{"user_id", "u1"}, {"name", longer}},
                                                QJsonObject{{"user_id", "u2"}, {"name", prose}}}}}
            << "user-u1";
        QTest::newRow("computer name")
            << cloud << "GET /computers"
            << QJsonObject{{"computers", QJsonArray{QJsonObject{{"device_id", "d1"},
                                                                {"computer_name", longer},
                                                                {"room_name", prose}}}}}
            << "computer-d1";
    }
    void longTextsKeepThePageWidth() {
        QFETCH(QJsonObject, status);
        QFETCH(QString, endpoint);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, id);
        // The people and computers come from the church's account, in the settings.
        const bool account = endpoint == "GET /users" || endpoint == "GET /computers";
        // The reply is set here for the first load and again after construction, because Screen
        // puts its own schedule in between. People and computers also need a sign-in port before
        // the start.
        Screen s(status, [&](Rig& rig) {
            if (!endpoint.isEmpty())
                rig.service().replies[endpoint] = reply;
            if (account)
                rig.auth = std::make_shared<FakeAuthPort>();
        });
        if (!endpoint.isEmpty())
            s.rig.service().replies[endpoint] = reply; // the screen's own schedule is replaced
        s.show({700, 720});
        // The account's lists sit in the settings part, which has to be opened before their rows
        // can be visible.
        if (account)
            s.find<QToolButton>("settings-toggle")->click();
        s.find<QToolButton>("refresh")->click();
        s.settle();
        QCOMPARE(s.find("main-page")->isVisible(), true);
        QVERIFY(s.find(id)->isVisible());
        // Lets pending layout work finish, so that both the widths below and the count of later
        // layouts start from a settled page.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        auto* scroll = s.find<QScrollArea>("main-scroll");
        // A maximum of 0 means nothing sticks out sideways. The page and the tested control are
        // checked too, since a page may fit while one row in it runs past the edge.
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(s.find("main-page")->width(), scroll->viewport()->width());
        QVERIFY(s.place(id).right() < scroll->viewport()->width());

        struct Relayouts : QObject {
            explicit Relayouts(QWidget* page) { page->installEventFilter(this); }
            bool eventFilter(QObject*, QEvent* event) override {
                // Counts both a new size and a request to lay out again. The same status is polled
                // once more, and at most one such event may follow; texts set anew without need
                // would cause more.
                count += event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest;
                return false;
            }
            int count = 0;
        } relayouts(s.find("main-page"));
        s.poll(status);
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        QVERIFY2(relayouts.count <= 1, qPrintable(QString::number(relayouts.count)));
    }

    // What the cards say, word for word.
    void cardTexts_data() {
        // Some figures in these texts come from the status: "3 dB" from max_step_db and "2
        // minutes" from the 90 s of apply_ttl_s. The alert address is given with blanks around it,
        // which the line must cut off.
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("Control Mode")
            << controlStatus() << "mode-text"
            << "An AI you've allowed can change head-amp gain, faders and mutes — eased in, at "
               "most 3 dB per change, and logged.";
        QTest::newRow("Safe Mode")
            << readyStatus() << "mode-text"
            << "Reads only. Switch to Control Mode to let an AI you've allowed make small, logged "
               "changes for 2 minutes.";
        QTest::newRow("no Control Mode here")
            << readyStatus({{"arming", QJsonObject{{"mode", "ADVISORY"}, {"can_apply", false}}}})
            << "mode-text"
            << "Reads only. This console stays in Safe Mode — Control Mode isn't available here.";
        QTest::newRow("online, since unknown")
            << readyStatus({{"cloud", QJsonObject{{"alive", true}}}}) << "status-line"
            << "Status: Online";
        QTest::newRow("warnings to the alert address")
            << readyStatus({{"config",
                             QJsonObject{{"cloud", true}, {"alert_email", " av@grace.example "}}}})
            << "warnings-line"
            << "Warnings go to av@grace.example";
    }
    void cardTexts() {
        QFETCH(QJsonObject, status);
        QFETCH(QString, id);
        Screen s(status);
        QTEST(s.text(id), "text");
    }

    // Each control sends its own request, and only that.
    void controlsSendTheirRequest_data() {
        // `calls` lists the requests in order, `opened` the address that should be opened and
        // `message` what the app should say; the last two are empty where nothing is expected.
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message");
        const QJsonObject rating = readyStatus({{"rating_offer", QJsonObject{}}});
        for (int n = 1; n <= 5; ++n)
            QTest::addRow("rate %d", n)
                << rating << QString("rate-%1").arg(n)
                << QStringList{QString(R"(POST /rating {"rating":%1})").arg(n)} << QString()
                << "Thanks";
        // Declining is sent as a rating of null, not left out, and gets no thanks.
        QTest::newRow("not now") << rating << "rating-dismiss"
                                 << QStringList{R"(POST /rating {"rating":null})"} << QString()
                                 << QString();
        QTest::newRow("back to Safe Mode")
            << controlStatus() << "disarm" << QStringList{"POST /disarm"} << QString()
            << "Back to Safe Mode — reads only";
        QTest::newRow("refresh") << readyStatus() << "refresh"
                                 << QStringList{"GET /status", "GET /schedule"} << QString()
                                 << QString();
        const QJsonObject notice = readyStatus(
            {{"readiness",
              notArmed({},
                       {QJsonObject{{"code", "n"},
                                    {"fix", QJsonObject{{"url", "https://example.org/n"}}}}})}});
        // Opening a notice also dismisses it, so both its buttons send the same request and differ
        // in the address opened.
        QTest::newRow("notice open")
            << notice << "notice-open-n" << QStringList{R"(POST /notices/dismiss {"code":"n"})"}
            << "https://example.org/n" << QString();
        QTest::newRow("notice dismiss")
            << notice << "notice-dismiss-n" << QStringList{R"(POST /notices/dismiss {"code":"n"})"}
            << QString() << QString();
    }
    void controlsSendTheirRequest() {
        QFETCH(QJsonObject, status);
        QFETCH(QString, id);
        QFETCH(QStringList, calls);
        Screen s(status);
        // Drops the calls made during the start, so that what remains was caused by the click.
        s.rig.service().calls.clear();
        s.find<QAbstractButton>(id)->click();
        s.settle();
        // Keeps the posts and the schedule load and compares them exactly, with their order. Other
        // reads may follow an action as reloads, so they are left out; a status read is only
        // looked for where the row names one.
        const QStringList sent =
            s.rig.service().calls.filter(QRegularExpression("^POST|^GET /sch"));
        QStringList wanted = calls.filter(QRegularExpression("^POST|^GET /sch"));
        QCOMPARE(sent, wanted);
        if (calls.contains("GET /status"))
            QVERIFY(s.rig.service().calls.contains("GET /status"));
        QFETCH(QString, opened);
        QCOMPARE(s.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        QFETCH(QString, message);
        QCOMPARE(s.rig.app->message().value_or(QString()), message);
    }

    void chooseBoardConnectsTheChosenConsole() {
        // The console of each choice gives its button the name, "board-" and then "tf1", and is
        // what the request carries. The second choice is taken, so that a screen that sent the
        // first one regardless would fail.
        const QJsonObject reason{
            {"code", "console"},
            {"fix", QJsonObject{{"label", "Choose a board"},
                                {"action", "choose_board"},
                                {"choices", QJsonArray{QJsonObject{{"console", "ql5"}},
                                                       QJsonObject{{"console", "tf1"}}}}}}};
        Screen s(readyStatus({{"readiness", notArmed({reason})}}));
        s.find<QPushButton>("fix-console")->click();
        QTRY_VERIFY(openDialog("choose-board"));
        control<QPushButton>(openDialog("choose-board"), "board-tf1")->click();
        QTRY_VERIFY(!openDialog("choose-board"));
        s.settle();
        QVERIFY(s.rig.service().calls.contains(R"(POST /console {"console":"tf1"})"));
    }

    // A System Settings link off a Mac: the steps show and the notice stays.
    void noticeWithAPaneThisComputerHasShowsItsSteps() {
#ifdef Q_OS_MACOS
        QSKIP("a Mac opens System Settings panes");
#endif
        // The address uses a scheme that macOS handles. Elsewhere the notice's text is shown as
        // steps in a dialog, nothing is opened, and no dismissal is sent, as the user has yet to
        // do what it says.
        Screen s(readyStatus(
            {{"readiness",
              notArmed({}, {QJsonObject{
                               {"code", "net"},
                               {"text", "Allow the local network."},
                               {"fix", QJsonObject{{"url", "x-apple.systempreferences:n"}}}}})}}));
        s.find<QPushButton>("notice-open-net")->click();
        QTRY_VERIFY(openDialog("steps-net"));
        control<QPushButton>(openDialog("steps-net"), "steps-close")->click();
        QTRY_VERIFY(!openDialog("steps-net"));
        s.settle();
        QVERIFY(s.opened.isEmpty());
        QCOMPARE(s.rig.service().count("POST /notices/dismiss"), 0);
    }

    void scheduleFixBringsTheScheduleIntoView() {
        Screen s;
        // The window is low so that the schedule lies below the visible part; the check for 0
        // confirms the page starts at the top.
        s.show({860, 420});
        QCOMPARE(s.scrollBar()->value(), 0);
        auto fix = s.rig.app->fixReadiness(
            ReadinessReason(QJsonObject{{"fix", QJsonObject{{"action", "schedule"}}}}));
        s.settle();
        QTRY_VERIFY(s.scrollBar()->value() > 0); // a 300 ms animation
        QWidget* editor = s.find("schedule-card");
        const QRect page = s.find<QScrollArea>("main-scroll")->viewport()->rect();
        // Checks a point 20 pixels below the card's top edge, so that the beginning of the card,
        // not just its border, is in view. The scrolling runs in real time, not on the rig's
        // clock, hence the waits.
        QTRY_VERIFY(page.contains(
            editor->mapTo(s.find<QScrollArea>("main-scroll")->viewport(), QPoint(0, 20))));
    }

    void statusCardLines() {
        Screen s(readyStatus({{"cloud", QJsonObject{{"alive", true}, {"online_since", 1.5e9}}}}));
        // Only the beginning is compared, since the rest is a date.
        QVERIFY(s.text("status-line").startsWith("Status: Online since "));
        QCOMPARE(s.text("console-line"), QString("QL5 · 10.0.0.5"));
        QCOMPARE(s.text("version-label"), QString("v1.4.0"));
        // This status has no "cloud" entry, which reads as offline and not signed in. The console
        // line changes from the model and address to the sentence on the connection.
        s.poll(readyStatus({{"state", "connecting"}}));
        QCOMPARE(s.text("status-line"), QString("Status: Offline"));
        QCOMPARE(s.text("console-line"), QString("Still connecting…")); // the summary's line
        QCOMPARE(s.text("cloud-line"), QString("Tessil isn't signed in to the cloud yet"));
        QCOMPARE(s.find<QLabel>("cloud-line")->property("tone").toString(), QString("error"));
        QCOMPARE(s.find<QLabel>("status-line")->property("tone").toString(), QString("error"));
        // Several labels carry this name, so the one with the warning tone is searched for among
        // them all.
        const auto lines = s.screen->findChildren<QLabel*>("console-line");
        QVERIFY(std::any_of(lines.begin(), lines.end(),
                            [](QLabel* l) { return l->property("tone").toString() == "warn"; }));
    }

    // A service that stops answering: the card counts from its last answer, in place, rather
    // than showing that answer as the present one; answers again bring the status back.
    void statusCardTellsASilentService() {
        std::shared_ptr<HangingService> service;
        Screen s(readyStatus({{"cloud", QJsonObject{{"alive", true}, {"online_since", 1.5e9}}}}),
                 [&service](Rig& rig) {
                     // Has to be in place before the rig starts, which is when the client is taken
                     // up. The test keeps its own pointer so that it can make the service hang and
                     // answer again.
                     service = std::make_shared<HangingService>(rig.clock);
                     rig.worker->nextClient = service;
                 });
        s.show();
        auto* line = s.find<QLabel>("status-line");
        QVERIFY(line->text().startsWith("Status: Online since "));
        service->hung = true;
        // A poll that hangs does not fail, so the silence shows only after this limit. The count
        // starts at the last answer and goes on in the same label: 6 s, then 14 more make 20.
        s.rig.clock.advance(AppState::silentAfter);
        QCOMPARE(line->text(), QString("Not answering for 6 s…"));
        QCOMPARE(line->property("tone").toString(), QString("warn"));
        QVERIFY(!s.find("console-line")->isVisibleTo(s.screen.get()));
        s.rig.clock.advance(14s);
        QCOMPARE(s.find<QLabel>("status-line"), line); // the same label, counting
        QCOMPARE(line->text(), QString("Not answering for 20 s…"));
        // Out of sight nothing counts; shown again, it says how long it is now.
        s.screen->hide();
        // The 5 s pass while the screen is hidden: the label keeps saying 20, and on showing it
        // jumps to 25, reckoned from the last answer and not from the ticks it missed.
        s.rig.clock.advance(5s);
        QCOMPARE(line->text(), QString("Not answering for 20 s…"));
        s.screen->show();
        QCOMPARE(line->text(), QString("Not answering for 25 s…"));
        service->hung = false;
        s.rig.clock.advance(45s); // the hung polls answer
        QVERIFY(line->text().startsWith("Status: Online since "));
        QCOMPARE(line->property("tone").toString(), QString("good"));

        // A refused poll is known to have failed at once, so the card speaks up after the first
        // one, at 2 s, without waiting for the limit that a hanging service needs.
        service->alive = false; // refused: the next poll fails
        s.rig.clock.advance(2s);
        QCOMPARE(line->text(), QString("Not answering for 2 s…"));
    }

    void ratingAndResidentHint() {
        Screen s(readyStatus({{"rating_offer", QJsonObject{}}}));
        QVERIFY(s.find("rating-row")->isVisibleTo(s.screen.get()));
        // The status still carries the offer after this, so the row remains usable and the second
        // half can rate for real. Declining says nothing; a rating is thanked.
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
        auto* email = control<QLineEdit>(dialog, "warnings-email");
        auto* save = control<QPushButton>(dialog, "warnings-save");
        auto* problem = control<QLabel>(dialog, "warnings-error");
        // An address that is no address is caught before it is sent. The dialog stays open with
        // the error inside it, so the user can correct what was typed.
        QTest::keyClicks(email, "not an email");
        save->click();
        s.settle();
        QVERIFY(openDialog("warnings-dialog")); // refused in the dialog, which stays
        QVERIFY(problem->isVisibleTo(dialog));
        QCOMPARE(problem->text(), AppState::notAnEmailText());
        // Searched for with the start of the body, so that other settings sent to the same
        // endpoint do not count.
        QCOMPARE(s.rig.service().count(R"(POST /host {"alert_email")"), 0);
        // The blanks are cut off before saving, as the body checked below shows.
        email->setText("  av@grace.example ");
        save->click();
        s.settle();
        QVERIFY(s.rig.service().calls.contains(R"(POST /host {"alert_email":"av@grace.example"})"));
        QCOMPARE(s.rig.app->message(), QString("Warnings address saved"));
    }

    void cancelInTheWarningsDialogSavesNothing() {
        Screen s(readyStatus(
            {{"config", QJsonObject{{"cloud", true}, {"alert_email", "av@grace.example"}}}}));
        s.find<QPushButton>("warnings-change")->click();
        QDialog* dialog = openDialog("warnings-dialog");
        // The field is emptied first: if Cancel saved anyway, the stored address would be cleared
        // and a request would be seen.
        control<QLineEdit>(dialog, "warnings-email")->clear();
        control<QPushButton>(dialog, "warnings-dialog-cancel")->click();
        s.settle();
        QVERIFY(!openDialog("warnings-dialog"));
        QCOMPARE(s.rig.service().count(R"(POST /host {"alert_email")"), 0);
    }

    void demoBoardShowsTheNoteAndNoWarnings() {
        // The status has no "console" entry, which is what marks the demo board. The cloud flag is
        // on, so the warnings line is hidden because of the board and not for want of the cloud.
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
        // Kept as a pointer to show that a poll with the same reasons leaves the banner in place.
        // A rebuilt one would lose the focus and any press under way.
        QWidget* banner = real.find("readiness-banner");
        real.poll(readyStatus({{"readiness", readiness}}));
        QCOMPARE(real.find("readiness-banner"), banner); // updated in place, not rebuilt

        Screen demo(QJsonObject{{"state", "ready"}, {"readiness", readiness}});
        QVERIFY(!demo.find("readiness-place")->isVisibleTo(demo.screen.get()));
    }

    void holdingTheVersionTogglesDeveloperMode() {
        Screen s;
        // The timer is found by its object name and shortened before the press, so the test need
        // not hold for the full time. The button is pressed and not released, since it is the
        // holding that counts.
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
