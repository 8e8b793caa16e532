/*
 * Drives the first-run setup wizard from accepting the terms, through campus and schedule, to
 * choosing a console and the closing page, and checks what it shows and what it sends. Most tests
 * build a Wizard, whose screen talks to a FakeNetwork on a virtual clock, so a slow scan or status
 * ends when the test advances that clock. What the fake should answer is set before the click that
 * sends the request. FakeNetwork's record of calls then shows which requests went out and with
 * what body. One test builds the root widget instead, and the last runs the screen against a
 * separate demo service in real time.
 */
#include "main_app.h"
#include "screens/first_run_model.h"
#include "screens/first_run_screen.h"
#include "support/app_rig.h"
#include "support/find.h"
#include "support/wait.h"
#include "views/schedule_editor.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Builds a status that still asks for setup. Empty terms stand for text that has not loaded yet,
// which the terms page must tell apart from a loaded one. The zone ends up in the schedule
// footnote by its city, so Europe/Oslo is shown there as Oslo.
QJsonObject setupStatus(const QString& terms = "1. Tessil is beta software.",
                        const QString& termsUrl = {}) {
    return {{"state", "ready"},
            {"needs_setup", true},
            {"terms", terms},
            {"config", QJsonObject{{"terms_url", termsUrl}}},
            {"schedule", QJsonObject{{"tz", "Europe/Oslo"}}}};
}

// Builds one console the way a scan reports it. Model and firmware are fixed, so two consoles
// differ by address, name and family alone, and a summary built from any of them says QL5 V5.81.
QJsonObject console(const QString& ip, const QString& name, const QString& family) {
    return {
        {"ip", ip}, {"name", name}, {"model", "QL5"}, {"firmware", "V5.81"}, {"family", family}};
}

// A service on a made-up network: a general scan finds `general`, a Yamaha scan `yamaha`, and
// an address tried answers when `reachable` has it, each after `scanWait`. A status asked for
// after a bootstrap waits `statusWait`, as a service busy setting up would.
class FakeNetwork : public FakeWorkerClient {
public:
    // Keeps a reference to the clock, so the clock has to outlive this object and any call still
    // asleep on it.
    explicit FakeNetwork(Clock& clock) : clock_(clock) {}
    // These lists are read after a scan's wait is over, not when the scan is asked for. A test
    // that changes them while a scan is pending therefore changes that scan's answer.
    QList<QJsonObject> general, yamaha, reachable;
    milliseconds scanWait{0};
    milliseconds statusWait{0};
    // Thrown in place of the bootstrap reply, before the base class is reached. It stands for a
    // service that breaks; a service that answers with a refusal is set up through `refusals`
    // instead.
    std::optional<TessilError> failure; // the setup fails with it

    // Answers through the base class, then holds the reply back on the virtual clock, and for a
    // scan swaps it for one built from the lists above. Paths other than /discover keep the base
    // class's reply.
    QCoro::Task<QJsonObject> call(QByteArray method, QString path, std::optional<JsonBody> body,
                                  std::optional<milliseconds> limit, Shape shape) override {
        // The wait is settled before the request is passed on. A status asked for before any
        // bootstrap is counted comes back at once, which lets the app start up normally even when
        // statusWait is long.
        const milliseconds wait = path == "/discover"                                 ? scanWait
                                  : path == "/status" && count("POST /bootstrap") > 0 ? statusWait
                                                                                      : 0ms;
        if (failure && path == "/bootstrap")
            throw *failure;
        QJsonObject reply = co_await FakeWorkerClient::call(method, path, body, limit, shape);
        // This sleeps on virtual time, so the reply stays pending until the test advances the
        // clock far enough. With no wait set, the sleep is skipped altogether.
        if (wait > 0ms)
            co_await clock_.sleep(wait);
        if (path != "/discover")
            co_return reply;
        // The body is dereferenced without a test, so a scan has to be sent with one. Its `yamaha`
        // and `hints` members decide the answer.
        const QJsonObject asked = QJsonDocument::fromJson(encodeBody(*body)).object();
        QJsonArray found;
        // The two lists are alternatives and are not added together. A console that both kinds of
        // scan should find has to be put in both.
        for (const QJsonObject& each : asked.value("yamaha").toBool() ? yamaha : general)
            found.append(each);
        // An address named in the hints is answered in either kind of scan. A console that is in
        // the scanned list and is also hinted here appears twice in the reply.
        for (const QJsonObject& each : reachable)
            if (asked.value("hints").toArray().contains(each.value("ip")))
                found.append(each);
        co_return QJsonObject{{"consoles", found}};
    }

private:
    Clock& clock_;
};

// AppState against the stand-in service under a private HOME; its scans take 20 ms.
struct StandIn {
    // Owns the app for the length of a test. HOME, preferences and log are all replaced, so a run
    // reads and writes nothing of the user's own settings through them.
    std::unique_ptr<AppState> app;
    explicit StandIn(const QString& home) {
        AppStateSetup setup;
        setup.environment.insert("HOME", home);
        // The app starts the demo service with this command, a separate process. Tests using it
        // wait in real time, since no virtual clock reaches that process.
        setup.environment.insert("VQTESSIL_WORKER_CMD",
                                 QStringLiteral(DEMO_SERVICE) + " --scan-ms 20");
        setup.preferences = std::make_shared<MemoryPreferences>();
        setup.log = [](const QString&) {};
        app = std::make_unique<AppState>(setup);
        app->init();
    }
    // Waits for the shutdown to finish while the app still exists; the member is destroyed after
    // this body. Without the wait the app would go away with its quit task still running.
    ~StandIn() { awaitTask(app->quitEverything()); }
};

// The wizard over an AppState on virtual time with a fake service that needs setting up.
struct Wizard {
    // The order of these members matters. The network's initializer uses rig.clock, so the rig
    // comes first, and destruction runs backwards: the screen goes first, then this share of the
    // network, and the rig with its clock last.
    Rig rig;
    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>(rig.clock);
    std::unique_ptr<FirstRunScreen> screen;

    // Sets the client, its status and its bootstrap reply before rig.started(), so the app meets a
    // service that needs setup from the start. The screen is built after that. A test may still
    // change the network's lists and waits afterwards, as long as it does so before the request
    // they concern.
    explicit Wizard(QJsonObject status = setupStatus()) {
        rig.worker->nextClient = network;
        network->statusDoc = status;
        network->replies["POST /bootstrap"] = {
            {"connection", QJsonObject{{"settings_ui_url", "https://mcp.example/c/abc"}}}};
        rig.started();
        screen = std::make_unique<FirstRunScreen>(*rig.app, false);
        screen->resize(700, 900);
        screen->show();
        screen->activateWindow(); // typing goes to the field with the focus
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    }
    template <class T = QWidget> T* find(const QString& id) { return control<T>(screen.get(), id); }
    // Asks whether the control would show if the screen does, so a control on a page that is not
    // the current one counts as hidden. The control has to exist: tests look up a scan row that
    // may be missing with findChild instead.
    bool shown(const QString& id) { return find(id)->isVisibleTo(screen.get()); }
    // Clicks, then settles the clock so that work started by the click has run before the next
    // line looks at the result. Qt ignores click() on a disabled button, so a step taken too early
    // passes here silently and shows up at a later check.
    void click(const QString& id) {
        find<QAbstractButton>(id)->click();
        rig.clock.settle();
    }
    QString text(const QString& id) { return find<QLabel>(id)->text(); }
    // Replaces the field's content by key presses, as a person would, so the screen sees edits and
    // not a setText(). Selecting everything and pressing Backspace first means that an empty text
    // still clears the field and counts as typing.
    void type(const QString& id, const QString& text) {
        auto* field = find<QLineEdit>(id);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Through the terms and the campus page, with a Sunday service and no rehearsal.
    void toConsolePage() {
        // Each step opens the way for the next: Next on the terms page needs the tick, and Next on
        // the campus page needs a name, a service and an answer about rehearsals. Arriving on the
        // console page starts a scan, so the network's lists and scanWait are to be set before
        // this is called.
        click("terms-accept");
        click("terms-next");
        type("campus", "First Lutheran");
        click("sched-preset-sunday");
        click("no-rehearsal");
        click("campus-next");
    }
    // The members of the one bootstrap request sent.
    QJsonObject bootstrapBody() const {
        // A recorded call reads as method, path and body with spaces between. Taking everything
        // from the third part on keeps the spaces inside the JSON, as in a campus name of two
        // words. No request, or more than one, gives an empty object, so comparing a member also
        // checks that setup was sent once.
        const QStringList sent = network->calls.filter(QRegularExpression("^POST /bootstrap "));
        if (sent.size() != 1)
            return {};
        return QJsonDocument::fromJson(sent[0].section(' ', 2).toUtf8()).object();
    }
};
} // namespace

// Qt Test runs each private slot as a test; one with a partner ending in _data runs once for each
// row of that table. Screens and services are built inside the test, so no state is handed from
// one row to the next through this class.
class TestFirstRun : public QObject {
    Q_OBJECT
private slots:
    // The link is expected for a web address alone: a file URL is treated as if none had been
    // given. The last row leaves the terms empty, where ticking the box must not be enough to go
    // on.
    void termsAreAcceptedBeforeTheCampus_data() {
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("termsUrl");
        QTest::addColumn<bool>("link"); // "Read the full terms" offered
        QTest::newRow("terms") << "1. Tessil is beta software." << QString() << false;
        QTest::newRow("with a web page") << "1. Tessil is beta software."
                                         << "https://tessil.example/terms" << true;
        QTest::newRow("with a file") << "1. Tessil is beta software."
                                     << "file:///etc/passwd" << false;
        QTest::newRow("not yet loaded") << QString() << QString() << false;
    }
    void termsAreAcceptedBeforeTheCampus() {
        QFETCH(QString, terms);
        QFETCH(QString, termsUrl);
        QFETCH(bool, link);
        Wizard wizard(setupStatus(terms, termsUrl));
        QList<QUrl> opened;
        // Takes the place of the real opener, so no browser starts, and keeps what would have been
        // opened. Returning true reports that the opening worked.
        wizard.rig.urlOpener = [&opened](const QUrl& url) {
            opened << url;
            return true;
        };
        QCOMPARE(wizard.text("step-indicator"), QString("Step 1 of 3"));
        QCOMPARE(wizard.text("terms-text"), terms.isEmpty() ? QString("Loading terms…") : terms);
        QCOMPARE(wizard.shown("terms-link"), link);
        if (link) {
            wizard.click("terms-link");
            QCOMPARE(opened, QList{QUrl(termsUrl)});
        }
        QVERIFY(!wizard.find("terms-next")->isEnabled());
        wizard.click("terms-accept");
        // Two conditions hold Next back, the tick and the loaded terms. With empty terms the tick
        // is set and Next still stays off, so the row has nothing further to visit and ends here.
        QCOMPARE(wizard.find("terms-next")->isEnabled(), !terms.isEmpty());
        if (terms.isEmpty())
            return;
        wizard.click("terms-next");
        QCOMPARE(wizard.text("page-title"), QString("Your campus"));
        QCOMPARE(wizard.network->count("POST"), 0); // accepting travels with the setup
        QCOMPARE(wizard.find<QLabel>("sched-footnote")->text(),
                 QString("Times are in this computer’s time zone (Oslo)."));
    }

    // Next needs a name that is more than blanks, a service, and either a rehearsal or the tick
    // that says there is none. The Sunday preset supplies the service and the midweek one the
    // rehearsal. The tick does not replace a service, which is what the last row shows.
    void campusNextFollowsTheNameAndTheSchedule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("presets");
        QTest::addColumn<bool>("noRehearsal");
        QTest::addColumn<bool>("enabled");
        const QStringList both{"sched-preset-sunday", "sched-preset-midweek"};
        QTest::newRow("service and rehearsal") << "First Lutheran" << both << false << true;
        QTest::newRow("only spaces") << "   " << both << false << false;
        QTest::newRow("service, no rehearsal")
            << "First Lutheran" << QStringList{"sched-preset-sunday"} << false << false;
        QTest::newRow("service, we don't rehearse")
            << "First Lutheran" << QStringList{"sched-preset-sunday"} << true << true;
        QTest::newRow("rehearsal only")
            << "First Lutheran" << QStringList{"sched-preset-midweek"} << true << false;
    }
    void campusNextFollowsTheNameAndTheSchedule() {
        QFETCH(QString, name);
        QFETCH(QStringList, presets);
        QFETCH(bool, noRehearsal);
        QFETCH(bool, enabled);
        Wizard wizard;
        wizard.click("terms-accept");
        wizard.click("terms-next");
        wizard.type("campus", name);
        for (const QString& preset : presets)
            wizard.click(preset);
        if (noRehearsal)
            wizard.click("no-rehearsal");
        QCOMPARE(wizard.find("campus-next")->isEnabled(), enabled);
        // The two hints take turns. A blank name shows campus-error and hides campus-needs, even
        // if the schedule is lacking too; a good name with an incomplete schedule shows
        // campus-needs alone.
        QCOMPARE(wizard.shown("campus-error"), name.trimmed().isEmpty());
        QCOMPARE(wizard.shown("campus-needs"), !enabled && !name.trimmed().isEmpty());
        // Going back and forth keeps what was typed and chosen.
        wizard.click("campus-back");
        wizard.click("terms-next");
        // Compared with the name as typed, blanks included: the page may judge a trimmed copy but
        // must leave the field's own text as it is.
        QCOMPARE(wizard.find<QLineEdit>("campus")->text(), name);
        QCOMPARE(wizard.find("campus-next")->isEnabled(), enabled);
    }

    void scansOfferWhatTheyFound_data() {
        QTest::addColumn<QList<QJsonObject>>("general");
        QTest::addColumn<QList<QJsonObject>>("yamaha");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("noYamaha");
        const QJsonObject x32 = console("10.0.0.40", "Youth X32", "x32");
        const QJsonObject ql5 = console("10.0.0.201", "FOH QL5", "yamaha-rcp");
        // The second scan returns the new console first and the known one after it, yet the known
        // row is expected to stay on top and not to be doubled. In the next row the second scan
        // does find a console, but none that is new, and that counts as nothing found.
        QTest::newRow("Yamaha scan adds its new rows")
            << QList{x32} << QList{ql5, x32} << QStringList{"10.0.0.40", "10.0.0.201"} << false;
        QTest::newRow("Yamaha scan adds nothing")
            << QList{x32} << QList{x32} << QStringList{"10.0.0.40"} << true;
        QTest::newRow("nothing at all")
            << QList<QJsonObject>() << QList<QJsonObject>() << QStringList() << true;
    }
    void scansOfferWhatTheyFound() {
        QFETCH(QList<QJsonObject>, general);
        QFETCH(QList<QJsonObject>, yamaha);
        QFETCH(QStringList, rows);
        QFETCH(bool, noYamaha);
        Wizard wizard;
        wizard.network->general = general;
        wizard.network->yamaha = yamaha;
        wizard.toConsolePage();
        QCOMPARE(wizard.network->count("POST /discover"), 1);
        QCOMPARE(wizard.shown("discover-none"), general.isEmpty());
        QVERIFY(wizard.shown("discover-again") && wizard.shown("discover-yamaha"));
        // With no row to choose, the address field is offered straight away. When a scan did find
        // something, it stays hidden until it is asked for.
        QCOMPARE(wizard.shown("console-ip"), general.isEmpty()); // the simulator is chosen
        wizard.click("discover-yamaha");
        QStringList listed;
        // Collects the visible rows in the order findChildren gives them, and cuts the 13
        // characters of "discover-row-" off each name to leave the address. Comparing lists rather
        // than sets makes the order part of the check.
        for (QRadioButton* radio : wizard.screen->findChildren<QRadioButton*>())
            if (radio->objectName().startsWith("discover-row-") &&
                radio->isVisibleTo(wizard.screen.get()))
                listed << radio->objectName().mid(13);
        QCOMPARE(listed, rows);
        QCOMPARE(wizard.shown("yamaha-none"), noYamaha);
        // Back and forward again does not scan a second time.
        wizard.click("console-back");
        wizard.click("campus-next");
        // One scan ran on arrival and one for the second button, which makes two. Had coming back
        // to the page scanned again, the count would be three.
        QCOMPARE(wizard.network->count("POST /discover"), 2);
    }

    // A scan's rows update in place: a console found again keeps its row, and a list longer
    // than any church needs shows its first ones with a line counting the rest.
    void scanRowsUpdateInPlace_data() {
        QTest::addColumn<int>("first");  // consoles the first scan finds
        QTest::addColumn<int>("second"); // and the second, those of the first among them
        QTest::addColumn<int>("shown");
        // The last row sets the limit: of 10000 consoles 20 get a row, and the line below them
        // reads "9980 more not shown".
        QTest::newRow("found again") << 2 << 2 << 2;
        QTest::newRow("one more") << 2 << 3 << 3;
        QTest::newRow("one gone") << 3 << 2 << 2;
        QTest::newRow("more than any church has") << 2 << 10000 << 20;
    }
    void scanRowsUpdateInPlace() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, shown);
        // Gives console number i the same address on each call, so a shorter list is the start of
        // a longer one. Addresses count 1 to 250 and then move up a block: i = 249 ends in 0.250,
        // i = 250 in 1.1 and i = 9999 in 39.250, so none repeats and each stays valid.
        const auto consoles = [](int count) {
            QList<QJsonObject> found;
            for (int i = 0; i < count; ++i)
                found << console(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1),
                                 QStringLiteral("Desk %1").arg(i), "x32");
            return found;
        };
        Wizard wizard;
        wizard.network->general = consoles(first);
        wizard.toConsolePage();
        // Hidden rows are counted as well, so a console that is gone must have lost its widget and
        // not merely be out of sight. QPointer turns null when its widget is deleted, so a new row
        // that happens to reuse the old memory cannot pass for the old one.
        const auto rows = [&wizard] {
            QMap<QString, QPointer<QRadioButton>> found;
            for (QRadioButton* radio : wizard.screen->findChildren<QRadioButton*>())
                if (radio->objectName().startsWith("discover-row-"))
                    found.insert(radio->objectName(), radio);
            return found;
        };
        const QMap<QString, QPointer<QRadioButton>> before = rows();
        QCOMPARE(before.size(), first);
        wizard.network->general = consoles(second);
        wizard.click("discover-again");
        const QMap<QString, QPointer<QRadioButton>> after = rows();
        QCOMPARE(after.size(), shown);
        // A row present in both scans has to be the same living widget. Rows that went away are
        // passed over here, as the count above covers them.
        for (auto row = before.begin(); row != before.end(); ++row)
            if (after.contains(row.key()))
                QVERIFY2(row.value() && after.value(row.key()) == row.value(),
                         qPrintable(row.key() + " was made anew"));
        QCOMPARE(wizard.shown("discover-not-shown"), second > shown);
        if (second > shown)
            QCOMPARE(wizard.text("discover-not-shown"),
                     QStringLiteral("%1 more not shown").arg(second - shown));
    }

    // Leaves a scan hanging, then either stops it or destroys the screen, and lets the answer
    // arrive afterwards.
    void lateAnswersAreDropped_data() {
        QTest::addColumn<bool>("screenGone");
        QTest::newRow("scan stopped") << false;
        QTest::newRow("screen gone") << true;
    }
    void lateAnswersAreDropped() {
        QFETCH(bool, screenGone);
        Wizard wizard;
        wizard.network->general = {console("10.0.0.40", "Youth X32", "x32")};
        // Set before the console page is reached, as the scan starts on arrival. Settling the
        // clock does not run these three seconds off, so the progress line is still up when it is
        // checked.
        wizard.network->scanWait = 3s;
        wizard.toConsolePage();
        QVERIFY(wizard.shown("discover-progress"));
        QVERIFY(!wizard.shown("discover-again"));
        if (screenGone) {
            // The scan is still asleep on the clock when its screen goes. Advancing the clock
            // below wakes it with no screen to update; getting through that is what this row
            // tests, so it has no check of its own afterwards.
            wizard.screen.reset();
        } else {
            wizard.click("discover-cancel");
            QVERIFY(!wizard.shown("discover-progress"));
            QVERIFY(wizard.shown("discover-again") && wizard.shown("console-ip"));
        }
        wizard.rig.clock.advance(3s);
        if (!screenGone)
            QVERIFY(!wizard.screen->findChild<QWidget*>("discover-row-10.0.0.40"));
    }

    // The page keeps its controls in place when a scan ends, whatever it found.
    void nextStaysPutWhenTheScanEnds_data() {
        QTest::addColumn<int>("found");
        QTest::addColumn<bool>("stopped"); // "Stop looking" rather than waiting
        QTest::newRow("one console") << 1 << false;
        QTest::newRow("none") << 0 << false;
        QTest::newRow("stopped") << 1 << true;
    }
    void nextStaysPutWhenTheScanEnds() {
        QFETCH(int, found);
        QFETCH(bool, stopped);
        Wizard wizard;
        if (found)
            wizard.network->general = {console("10.0.0.40", "Youth X32", "x32")};
        wizard.network->scanWait = 3s;
        wizard.toConsolePage();
        // A layout change waits in the event queue, so a position read at once could be the old
        // one. Delivering the pending layout requests first makes the point, measured from the
        // screen's corner, the one that would be drawn.
        const auto place = [&wizard](const QString& id) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return wizard.find(id)->mapTo(wizard.screen.get(), QPoint());
        };
        QVERIFY(wizard.shown("discover-progress"));
        const QPoint next = place("console-next");
        const QPoint back = place("console-back");
        if (stopped)
            wizard.click("discover-cancel");
        // Time runs on in the stopped row too, so the answer that was given up on also gets its
        // chance to move the buttons.
        wizard.rig.clock.advance(3s);
        QVERIFY(!wizard.shown("discover-progress"));
        QCOMPARE(place("console-next"), next);
        QCOMPARE(place("console-back"), back);
        // Another page lets the height go.
        wizard.click("console-back");
        wizard.click("campus-next");
        // The place held for the scan may be given back once the page has been left, so Next may
        // sit higher than before but not lower.
        QVERIFY(place("console-next").y() <= next.y());
    }

    // Opening the minute fields makes the page scroll; the card does not move sideways.
    void theCardStaysPutWhenThePageStartsToScroll() {
        Wizard wizard;
        wizard.click("terms-accept");
        wizard.click("terms-next");
        wizard.click("sched-preset-sunday");
        QWidget* card = wizard.find("first-run-card");
        // Flushes pending layout requests, then takes the card's place and size together, since
        // the test compares both.
        const auto place = [&wizard, card] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return QRect(card->mapTo(wizard.screen.get(), QPoint()), card->size());
        };
        wizard.screen->resize(800, 900);
        QTRY_COMPARE(wizard.screen->width(), 800);
        QCoreApplication::processEvents();
        const QRect before = place();
        // The height is worked out from the card as measured, so it suits any font or style: a
        // card 600 high gives a window of 656. The margin is kept small so that opening the minute
        // fields is enough to bring up the scroll bar.
        wizard.screen->resize(800, before.height() + 48 + 8); // it fits, just
        auto* bar = wizard.find<QScrollArea>("first-run-scroll")->verticalScrollBar();
        QTRY_VERIFY(!bar->isVisible());
        QCOMPARE(place(), before);
        wizard.click("sched-rolls");
        QTRY_VERIFY(bar->isVisible());
        // Position and width are compared but not height, because the opened fields make the card
        // taller.
        QCOMPARE(place().topLeft(), before.topLeft());
        QCOMPARE(place().width(), before.width());
    }

    void noScanWhileTheServiceIsFailing() {
        Wizard wizard;
        // Three exits in a row bring the app to its fatal state. This happens before the console
        // page is reached, and the check below confirms the state, so the missing scan can be put
        // down to it.
        for (int i = 0; i < 3; ++i)
            wizard.rig.worker->onExit(2, 1s, {"stopped"});
        QVERIFY(wizard.rig.app->fatal());
        wizard.toConsolePage();
        QCOMPARE(wizard.network->count("POST /discover"), 0);
        // No scan ran, so the page must not claim that nothing was found, nor offer to look again.
        QVERIFY(!wizard.shown("discover-again") && !wizard.shown("discover-none"));
        // Nothing found, so the field shows beside the simulator; pressing into it selects it.
        QVERIFY(wizard.shown("console-ip"));
        QVERIFY(wizard.find<QRadioButton>("console-sim")->isChecked());
        QTest::mouseClick(wizard.find("console-ip"), Qt::LeftButton);
        QVERIFY(wizard.find<QRadioButton>("console-manual")->isChecked());
    }

    void aFoundRowFillsTheAddressAndTypingMakesItManual() {
        Wizard wizard;
        // The ampersand is deliberate, since Qt reads one in a button's text as the mark of a
        // shortcut key. The name given to a screen reader has to keep it as it is.
        wizard.network->general = {console("10.0.0.201", "FOH & Co", "yamaha-rcp")};
        wizard.toConsolePage();
        auto* row = wizard.find<QRadioButton>("discover-row-10.0.0.201");
        QCOMPARE(row->accessibleName(), QString("FOH & Co")); // a name is no keyboard shortcut
        wizard.click("discover-row-10.0.0.201");
        // Choosing a row writes its address into the field even though the field is hidden, so
        // switching to manual entry starts from that address and not from an empty field.
        QCOMPARE(wizard.find<QLineEdit>("console-ip")->text(), QString("10.0.0.201"));
        QVERIFY(!wizard.shown("console-ip"));
        wizard.click("console-manual");
        QVERIFY(wizard.shown("console-ip"));
        wizard.click("discover-row-10.0.0.201");
        wizard.click("console-manual");
        wizard.click("discover-row-10.0.0.201");
        // Editing the address while a row is chosen moves the choice to manual entry, as the text
        // no longer belongs to that row. Left empty, it gives nothing to connect to, and Next goes
        // off.
        wizard.type("console-ip", ""); // the field stays shown while it is typed in
        QVERIFY(wizard.find<QRadioButton>("console-manual")->isChecked());
        QVERIFY(!wizard.find("console-next")->isEnabled());
    }

    // Parts that are missing drop out together with their separator, so a subtitle has no stray
    // dots. A name made of blanks counts as missing and falls back to "Console".
    void aFoundConsoleSaysWhatItIs_data() {
        QTest::addColumn<QJsonObject>("found");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("all told") << console("10.0.0.201", "FOH QL5", "yamaha-rcp") << "FOH QL5"
                                  << "QL5 · firmware V5.81 · 10.0.0.201";
        QTest::newRow("no firmware")
            << QJsonObject{{"ip", "10.0.0.7"}, {"name", " "}, {"model", "TF5"}} << "Console"
            << "TF5 · 10.0.0.7";
        QTest::newRow("only an address") << QJsonObject{{"ip", "10.0.0.8"}} << "Console"
                                         << "10.0.0.8";
    }
    void aFoundConsoleSaysWhatItIs() {
        QFETCH(QJsonObject, found);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QCOMPARE(FoundConsole(found).title(), title);
        QCOMPARE(FoundConsole(found).subtitle(), subtitle);
    }

    // Blanks around an address are accepted, blanks inside it are not. A number above 255 makes an
    // IPv4 address wrong and does not let it pass as a host name instead. An empty field blocks
    // Next without an error, as nothing has been mistyped yet.
    void consoleNextTriesTheAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("error");
        QTest::newRow("an IP address") << " 10.0.0.7 " << true << false;
        QTest::newRow("IPv6") << "fe80::1" << true << false;
        QTest::newRow("a host name") << "foh-ql5.local" << true << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("broken IPv4") << "192.168.1.300" << false << true;
        QTest::newRow("with blanks") << "foh ql5" << false << true;
        QTest::newRow("scheme") << "ip:10.0.0.7" << false << true;
    }
    void consoleNextTriesTheAddress() {
        QFETCH(QString, typed);
        QFETCH(bool, next);
        QFETCH(bool, error);
        Wizard wizard;
        wizard.toConsolePage();
        wizard.click("console-manual");
        wizard.type("console-ip", typed);
        QCOMPARE(wizard.find("console-next")->isEnabled(), next);
        QCOMPARE(wizard.shown("console-ip-error"), error);
        // The same text goes through isConsoleAddress directly, so the page and that function
        // cannot come to disagree about what is allowed.
        QCOMPARE(isConsoleAddress(typed.trimmed()), next);
    }

    // A typed address nobody answers: the box says so; "Continue anyway" sets up with it.
    void reachFailureAndContinueAnyway() {
        Wizard wizard;
        // One console answers, at an address this test does not type, so both addresses tried
        // below come back with nothing.
        wizard.network->reachable = {console("10.0.0.7", "FOH QL5", "yamaha-rcp")};
        wizard.toConsolePage();
        wizard.click("console-manual");
        wizard.type("console-ip", "10.0.0.99 ");
        wizard.click("console-next");
        QVERIFY(wizard.shown("reach-fail"));
        QCOMPARE(wizard.text("reach-fail-text"),
                 QString("Tessil couldn't reach 10.0.0.99. Check the board is powered on and on "
                         "the same network as this computer."));
        // The typed text ended in a blank, and the hint is sent without it. Exactly one scan
        // carries this address, and no setup goes out while the question of reaching it is open.
        QCOMPARE(wizard.network->calls.filter(R"("hints":["10.0.0.99"])").size(), 1);
        QCOMPARE(wizard.network->count("POST /bootstrap"), 0);
        wizard.type("console-ip", "10.0.0.98");
        QVERIFY(!wizard.shown("reach-fail")); // typing clears it
        wizard.click("console-next");
        wizard.click("reach-continue");
        // The address that was typed last is the one used, not the first one that failed, and the
        // "ip:" in front is added by the wizard. With no answer from the board there is no name or
        // model to show, so the summary falls back to the bare address.
        QCOMPARE(wizard.bootstrapBody().value("console").toString(), QString("ip:10.0.0.98"));
        QCOMPARE(wizard.text("page-title"), QString("Connected"));
        QCOMPARE(wizard.text("console-summary"), QString("Console: 10.0.0.98"));
    }

    // Long times are asked about on the campus page, whatever the board; the schedule typed
    // there is sent with the setup, to the demo board too.
    void setupSendsEverythingOnce_data() {
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<QString>("answer"); // to the long-block question
        QTest::addColumn<bool>("sent");
        QTest::newRow("simulator, long time kept") << true << "soft-cap-keep" << true;
        QTest::newRow("simulator, long time changed") << true << "soft-cap-change" << false;
        QTest::newRow("console, long time kept") << false << "soft-cap-keep" << true;
        QTest::newRow("console, long time changed") << false << "soft-cap-change" << false;
    }
    void setupSendsEverythingOnce() {
        QFETCH(bool, simulator);
        QFETCH(QString, answer);
        QFETCH(bool, sent);
        Wizard wizard;
        // The blanks around this name, and around the campus name typed below, are there to be
        // trimmed: the request and the summary are expected without them.
        wizard.network->reachable = {console("192.168.1.201", " FOH QL5 ", "yamaha-rcp")};
        wizard.click("terms-accept");
        wizard.click("terms-next");
        wizard.type("campus", "  First Lutheran ");
        wizard.click("sched-preset-sunday");
        wizard.click("no-rehearsal");
        // The end stays at noon, so the block runs past midnight: 2.5 hours up to midnight and 12
        // more make 14.5, long enough to bring up the question.
        wizard.type("sched-row-0-start", "9:30 PM"); // to noon: fourteen and a half hours
        wizard.click("campus-next");
        QDialog* asked = openDialog("soft-cap-dialog");
        QVERIFY(asked);
        QCOMPARE(control<QLabel>(asked, "soft-cap-text")->text(),
                 QString("Sunday 9:30 PM – 12:00 PM is 14.5 hours long."));
        // The dialog is looked up apart from the screen, so Wizard::click is not used for it. The
        // clock has to be settled by hand for the answer to take effect.
        control<QPushButton>(asked, answer)->click();
        wizard.rig.clock.settle();
        if (!sent) {
            // Back where it is changed, at its start time.
            QCOMPARE(wizard.text("page-title"), QString("Your campus"));
            QCOMPARE(wizard.screen->focusWidget(), wizard.find("sched-row-0-start"));
            QCOMPARE(wizard.network->count("POST /discover"), 0);
            return;
        }
        if (!simulator)
            wizard.click("console-manual"); // the address it starts with answers
        wizard.click("console-next");
        QVERIFY(!openDialog("soft-cap-dialog")); // asked once, where it was typed
        const QJsonObject body = wizard.bootstrapBody();
        // QJsonObject returns its keys sorted, so this list is in alphabetical order. It is
        // compared whole: a member added to the request fails here until it is listed too.
        QCOMPARE(body.keys(),
                 (QStringList{"accept_terms", "apply", "campus_name", "connection_name", "console",
                              "device_name", "schedule"}));
        QCOMPARE(body.value("campus_name").toString(), QString("First Lutheran"));
        QCOMPARE(body.value("device_name").toString(), QString("First Lutheran console"));
        QCOMPARE(body.value("connection_name").toString(), QString("My AI"));
        QCOMPARE(body.value("apply"), QJsonValue(false));
        QCOMPARE(body.value("accept_terms"), QJsonValue(true));
        QCOMPARE(body.value("console").toString(),
                 simulator ? QString("sim") : QString("ip:192.168.1.201"));
        // The typed "9:30 PM" is sent as 21:30. The end is earlier than the start and is sent as
        // it stands, with no second day to mark the crossing of midnight.
        QCOMPARE(body.value("schedule").toObject(),
                 (QJsonObject{{"blocks", QJsonArray{QJsonObject{{"day", "sun"},
                                                                {"start", "21:30"},
                                                                {"end", "12:00"},
                                                                {"label", "Service"}}}},
                              {"pre_roll_min", 30},
                              {"post_roll_min", 15}}));
        QCOMPARE(wizard.text("step-indicator"), QString("Done"));
        QCOMPARE(wizard.text("console-summary"),
                 simulator ? QString("Console: Simulator")
                           : QString("Console: FOH QL5 (QL5 V5.81) at 192.168.1.201"));
    }

    // A long time kept is not asked about again on the way back and forth.
    void aKeptLongTimeIsAskedAboutOnce() {
        Wizard wizard;
        wizard.click("terms-accept");
        wizard.click("terms-next");
        wizard.type("campus", "First Lutheran");
        wizard.click("sched-preset-sunday");
        wizard.click("no-rehearsal");
        // A time may be typed loosely, without minutes or a space. This end makes the Sunday block
        // long enough to be asked about.
        wizard.type("sched-row-0-end", "2pm");
        wizard.click("campus-next");
        control<QPushButton>(openDialog("soft-cap-dialog"), "soft-cap-keep")->click();
        wizard.rig.clock.settle();
        QTRY_COMPARE(wizard.text("page-title"), QString("Find your console"));
        wizard.click("console-back");
        QTRY_VERIFY(!openDialog("soft-cap-dialog"));
        wizard.click("campus-next");
        // The block has not changed since it was kept, so Next goes straight through to the
        // console page.
        QVERIFY(!openDialog("soft-cap-dialog"));
        QCOMPARE(wizard.text("page-title"), QString("Find your console"));
    }

    // Covers three ways for setup to fail. A refusal shows the service's own words. The same
    // refusal with a late status falls back to a general message. A broken service gives a general
    // message too, with its error behind a details button.
    void aFailedSetupStaysOnTheConsolePage_data() {
        QTest::addColumn<bool>("slow");
        QTest::addColumn<bool>("broken"); // the service fails rather than refuses
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("details"); // empty: none offered
        QTest::newRow("refused") << false << false << "Accept the beta terms to set up Tessil."
                                 << QString();
        // The message line has moved on by the time the service answers again.
        QTest::newRow("no message left") << true << false << "Could not connect" << QString();
        QTest::newRow("service failed") << false << true << "Something went wrong. See details."
                                        << "worker error 500 (HTTP 500)";
    }
    void aFailedSetupStaysOnTheConsolePage() {
        QFETCH(bool, slow);
        QFETCH(bool, broken);
        QFETCH(QString, error);
        QFETCH(QString, details);
        Wizard wizard;
        if (broken)
            wizard.network->failure = TessilError("worker error 500", 500);
        else
            wizard.network->refusals["POST /bootstrap"] = "Accept the beta terms to set up Tessil.";
        // This delay touches no status asked for before the setup, so the way to the console page
        // is as quick in the slow row as in the others.
        wizard.network->statusWait = slow ? 5s : 0s;
        wizard.toConsolePage();
        wizard.click("console-next");
        if (slow) {
            // Both buttons are off while the setup is under way, which rules out a second setup or
            // leaving the page halfway. Advancing by the same five seconds then lets the status
            // arrive.
            QVERIFY(!wizard.find("console-next")->isEnabled()); // while it sets up
            QVERIFY(!wizard.find("console-back")->isEnabled());
            wizard.rig.clock.advance(5s);
        }
        QCOMPARE(wizard.text("connect-error"), error);
        QVERIFY(wizard.shown("connect-error"));
        QCOMPARE(wizard.shown("connect-error-more"), !details.isEmpty());
        // Details start folded even where there are some; the button unfolds them and then changes
        // its own label.
        QVERIFY(!wizard.shown("connect-error-details"));
        if (!details.isEmpty()) {
            wizard.click("connect-error-more");
            QVERIFY(wizard.shown("connect-error-details"));
            QCOMPARE(wizard.text("connect-error-details"), details);
            QCOMPARE(wizard.find<QPushButton>("connect-error-more")->text(),
                     QString("Hide details"));
        }
        QCOMPARE(wizard.text("page-title"), QString("Find your console"));
        QVERIFY(wizard.find("console-next")->isEnabled()); // Next tries again
        wizard.click("console-back");
        wizard.click("campus-next");
        // The message belongs to that one attempt, so leaving the page and coming back clears it.
        QVERIFY(!wizard.shown("connect-error"));
        wizard.network->statusWait = 0ms; // polls still waiting end before the service goes
        wizard.rig.clock.advance(5s);
    }

    // Four ways out of the last page. The question comes up when the link has not been copied yet,
    // and dismissing it means staying.
    void leavingAsksToCopyTheLinkFirst_data() {
        QTest::addColumn<QString>("answer"); // "copied": copied on the page; empty: dismissed
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("copy and continue")
            << "copy-guard-copy" << true << "https://mcp.example/c/abc";
        QTest::newRow("continue without it") << "copy-guard-skip" << true << "before";
        QTest::newRow("dismissed") << QString() << false << "before";
        QTest::newRow("copied on the page") << "copied" << true << "https://mcp.example/c/abc";
    }
    void leavingAsksToCopyTheLinkFirst() {
        QFETCH(QString, answer);
        QFETCH(bool, left);
        QFETCH(QString, clipboard);
        // A known text is put on the clipboard first, so the end of the test can tell whether the
        // link was copied or the clipboard left alone.
        QGuiApplication::clipboard()->setText("before");
        Wizard wizard;
        wizard.toConsolePage();
        wizard.click("console-next");
        if (answer == "copied")
            wizard.click("copy-url");
        wizard.click("open-by-itself"); // off
        wizard.click("finish");
        QDialog* guard = openDialog("copy-guard");
        QCOMPARE(guard != nullptr, answer != "copied");
        if (guard) {
            QCOMPARE(guard->windowTitle(), QString("Copy your connector link first?"));
            // reject() closes the dialog without choosing either button, which has to count as
            // staying and not as going on without the link.
            if (answer.isEmpty())
                guard->reject();
            else
                control<QPushButton>(guard, answer)->click();
            QTRY_VERIFY(!openDialog("copy-guard"));
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        QCOMPARE(wizard.rig.app->firstRunPending(), !left);
        QCOMPARE(wizard.rig.app->residentHintShown(), left);
        // The choice made on the page is stored on leaving. After a dismissal there is no stored
        // value at all, which differs from a stored false.
        QCOMPARE(wizard.rig.prefs->values.value("open_by_itself"),
                 left ? QVariant(false) : QVariant());
    }

    // What Tab reaches on each page has an identifier and a name a screen reader can say.
    void everyControlIsNamed() {
        Wizard wizard;
        wizard.network->general = {console("10.0.0.40", "Youth X32", "x32")};
        // Lists the visible controls that Tab can reach but that lack an object name or a spoken
        // name. Each entry gives class and object name, so a failed comparison shows which control
        // to mend.
        const auto unnamed = [&wizard] {
            QStringList found;
            for (QWidget* widget : wizard.screen->findChildren<QWidget*>()) {
                if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
                    continue;
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
                const QString name = face ? face->text(QAccessible::Name) : QString();
                // A name needs at least one letter, so a button labelled with a symbol alone is
                // reported. An empty name is reported too, since none_of is true for an empty
                // range.
                if (widget->objectName().isEmpty() ||
                    std::none_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); }))
                    found << QStringLiteral("%1 %2").arg(widget->metaObject()->className(),
                                                         widget->objectName());
            }
            return found;
        };
        QCOMPARE(unnamed().join(", "), QString());
        wizard.toConsolePage();
        QCOMPARE(unnamed().join(", "), QString());
        wizard.click("console-manual");
        // toConsolePage() passes the campus page without a check, so that page is checked on the
        // way back, with its schedule filled in and the schedule's own controls in view.
        wizard.click("console-back");
        QCOMPARE(unnamed().join(", "), QString());
        wizard.click("campus-next");
        wizard.click("console-sim");
        wizard.click("console-next");
        QCOMPARE(wizard.text("step-indicator"), QString("Done"));
        QCOMPARE(unnamed().join(", "), QString());
    }

    // The root keeps the wizard after the service is set up, until the operator leaves it.
    void finishingLeadsToTheMainScreen() {
        // Uses the rig directly rather than Wizard, because here the root widget has to create the
        // screen itself and decide when to replace it.
        Rig rig;
        rig.service().statusDoc = setupStatus();
        rig.service().replies["POST /bootstrap"] = {{"connection", QJsonObject()}};
        TessilApp root(rig.build(), rig.clock, true);
        rig.clock.advance(1s);
        // Returns the page the root shows at this moment. The cast takes it for granted that the
        // root's layout is a QStackedLayout, so a change of layout there has to be followed here.
        auto shown = [&root] {
            return static_cast<QStackedLayout*>(root.layout())->currentWidget();
        };
        auto* wizard = qobject_cast<FirstRunScreen*>(shown());
        QVERIFY(wizard);
        wizard->findChild<QAbstractButton*>("terms-accept")->click();
        wizard->findChild<QAbstractButton*>("terms-next")->click();
        QTest::keyClicks(wizard->findChild<QLineEdit*>("campus"), "First Lutheran");
        wizard->findChild<QAbstractButton*>("sched-preset-sunday")->click();
        wizard->findChild<QAbstractButton*>("no-rehearsal")->click();
        wizard->findChild<QAbstractButton*>("campus-next")->click();
        // Changed before the setup is sent, so the status that follows no longer asks for setup.
        // That would be reason enough to switch screens, and the check below makes sure the wizard
        // stays until it is finished.
        rig.service().statusDoc = QJsonObject{{"state", "ready"}};
        wizard->findChild<QAbstractButton*>("console-next")->click();
        rig.clock.advance(2s);
        QCOMPARE(shown(), wizard);
        // No link came: nothing to copy, so nothing is asked.
        QVERIFY(wizard->findChild<QLabel*>("no-link")->isVisibleTo(wizard));
        wizard->findChild<QAbstractButton*>("finish")->click();
        QVERIFY(!openDialog("copy-guard"));
        QCOMPARE(shown()->objectName(), QString("main-screen"));
    }

    // The wizard against the stand-in service: a made-up network, a real bootstrap.
    void endToEndWithTheStandInService_data() {
        // `how` decides the path through the test: "sim" picks the simulator, a row's object name
        // picks that row, and anything else is typed in as an address.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("summary");
        QTest::newRow("simulator") << "sim"
                                   << "Console: Simulator";
        QTest::newRow("found Yamaha") << "discover-row-192.168.1.201"
                                      << "Console: FOH QL5 (QL5 V5.81) at 192.168.1.201";
        QTest::newRow("typed, not answering") << "10.9.9.9"
                                              << "Console: 10.9.9.9";
    }
    void endToEndWithTheStandInService() {
        QFETCH(QString, how);
        QFETCH(QString, summary);
        // Declared before the service, so the service has quit before its home directory is
        // removed.
        QTemporaryDir home;
        StandIn service(home.path());
        AppState& app = *service.app;
        // The demo service is a real process that has to start and answer first, which explains a
        // limit well above the usual one.
        QTRY_VERIFY_WITH_TIMEOUT(app.status() && app.firstRunPending(), 15000);
        FirstRunScreen screen(app, true);
        screen.show();
        const auto find = [&screen](const QString& id) {
            return control<QAbstractButton>(&screen, id);
        };
        find("terms-accept")->click();
        QVERIFY(find("terms-next")->isEnabled());
        find("terms-next")->click();
        QTest::keyClicks(control<QLineEdit>(&screen, "campus"), "Grace Chapel");
        find("sched-preset-sunday")->click();
        find("sched-preset-midweek")->click();
        find("campus-next")->click();
        QTRY_VERIFY(screen.findChild<QWidget*>("discover-row-192.168.1.40")); // made up
        if (how == "sim") {
            find("console-sim")->click();
        } else if (how.startsWith("discover-row-")) {
            // The wanted row comes from the second kind of scan, so that scan is started first.
            // The row is waited for until it both exists and is visible, and then chosen.
            find("discover-yamaha")->click();
            QTRY_VERIFY(screen.findChild<QWidget*>(how) && find(how)->isVisibleTo(&screen));
            find(how)->click();
        } else {
            find("console-manual")->click();
            auto* field = control<QLineEdit>(&screen, "console-ip");
            field->clear();
            QTest::keyClicks(field, how);
        }
        find("console-next")->click();
        // An address that does not answer stops at the failure box, and setup goes on from there.
        // The other two choices go straight to it.
        if (how == "10.9.9.9") {
            QTRY_VERIFY(control<QWidget>(&screen, "reach-fail")->isVisible());
            find("reach-continue")->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(&screen, "step-indicator")->text(),
                                  QString("Done"), 5000);
        QCOMPARE(control<QLabel>(&screen, "console-summary")->text(), summary);
        find("copy-url")->click();
        // The service makes up the link, so only its beginning is checked.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("https://"));
        // The wizard can say Done before the app's own status has caught up. Waiting here makes
        // sure the campus name below is read from a status taken after the setup.
        QTRY_VERIFY(app.status() && !app.status()->needsSetup());
        QCOMPARE(app.status()->json()["config"]["campus_name"].toString(), QString("Grace Chapel"));
        // The times typed on the campus page are the service's now, whatever the board.
        auto fetched = app.getSchedule();
        const std::optional<QJsonObject> kept = awaitTask(std::move(fetched));
        QVERIFY(kept);
        // The schedule is read back from the service and compared with the editor's two presets,
        // order included, which shows that the times survived being sent and stored.
        QCOMPARE(ServiceSchedule::fromJson(*kept).blocks,
                 (QList{ScheduleEditor::sundayMorning(), ScheduleEditor::midweekRehearsal()}));
        find("finish")->click();
        // The link was copied above, so leaving asks nothing and ends the first run at once.
        QVERIFY(!openDialog("copy-guard"));
        QVERIFY(!app.firstRunPending());
    }
};

// Supplies main() with the application object the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFirstRun)
#include "test_first_run.moc"
