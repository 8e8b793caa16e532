/*
 * Drives the settings section of the main screen through its widgets and checks what it shows,
 * what it sends and what it keeps. A test builds a Settings fixture, which starts the app on
 * virtual time against a fake service, then opens the section, clicks or types by object name, and
 * lets the pending work settle. Results are read back from the widgets, the app's message, the
 * stored preferences and the list of calls the service recorded. Order matters: a status, reply or
 * refusal has to be in place before the step that asks for it, which for many cards is the start
 * or the first opening.
 */
#include "screens/main_screen.h"
#include "screens/settings_section.h"
#include "support/app_rig.h"
#include "support/fake_cloud.h"
#include "support/fake_policy.h"
#include "support/find.h"
#include "wording/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

namespace {
// A status of a console given by address; `family` "" leaves the family out.
QJsonObject board(const QString& family = "yamaha-rcp", QJsonObject config = {}) {
    QJsonObject console{{"console", "ip:10.0.0.5"}, {"model", "QL5"}, {"ip", "10.0.0.5"}};
    if (!family.isEmpty())
        console["family"] = family;
    // With no `config` given the member is still there, as an empty object.
    return QJsonObject{{"state", "ready"}, {"console", console}, {"config", config}};
}

// It has no console member at all, which is what keeps the warnings and audio cards away, while
// the cloud is on.
const QJsonObject demoBoard{{"state", "ready"}, {"config", QJsonObject{{"cloud", true}}}};

// One main screen over an AppState on virtual time with a fake service, its settings at hand.
struct Settings {
    // Declared before `screen`, so it is destroyed after it: the screen is built on a reference to
    // the rig's app.
    Rig rig;
    std::unique_ptr<MainScreen> screen;

    // `before` sets the rig up further before it starts.
    explicit Settings(QJsonObject status = board(), std::function<void(Rig&)> before = {}) {
        // The default is an empty std::function, and calling one throws.
        if (before)
            before(rig);
        // Set after `before` has run, so a status document that `before` put there is replaced by
        // `status`. It has to be in place before the start, whose load reads it.
        rig.service().statusDoc = status;
        rig.started();
        screen = std::make_unique<MainScreen>(*rig.app);
        settle(); // the first load
    }
    // Static, so a test can pass it as `before` itself or call it from a longer one. It writes the
    // stored preference directly, for use ahead of the start; a running app is switched with
    // toggleDevMode() instead.
    static void developerMode(Rig& rig) { rig.prefs->values["dev_mode"] = true; }

    // For widgets that should exist. Tests that expect one not to have been made ask the section's
    // findChild, which gives null.
    template <class T = QWidget> T* find(const QString& id) { return control<T>(screen.get(), id); }
    SettingsSection* section() { return find<SettingsSection>("settings-section"); }
    // isVisibleTo asks whether the widget would be seen if the screen were shown, so tests can use
    // it without showing a window.
    bool shows(const QString& id) { return find(id)->isVisibleTo(screen.get()); }
    QString text(const QString& id) { return find<QLabel>(id)->text(); }
    // Qt's waiting events go first, as they may start work that the virtual clock then has to
    // finish. Call it after a step done directly on a widget or the app; open() and click()
    // already do.
    void settle() {
        QCoreApplication::processEvents();
        rig.clock.settle();
    }
    // This clicks a toggle, so on a section that is already open it closes it. To reopen, click
    // "settings-toggle" once and then call this.
    void open() {
        find<QToolButton>("settings-toggle")->click();
        settle();
    }
    // QAbstractButton::click() does nothing on a disabled button, so a disabled Save shows up in a
    // test as a missing call, not as an error here.
    void click(const QString& id) {
        find<QAbstractButton>(id)->click();
        settle();
    }
    // Nothing is pushed to the screen: the service's document changes, and two seconds of virtual
    // time let the app fetch it by its own polling.
    void poll(QJsonObject status) {
        rig.service().statusDoc = status;
        rig.clock.advance(2s);
    }
    // The cards the open section shows, in order; the cloud's group counts as its cards.
    QStringList cards() {
        // Needs the section to have been opened once, since "settings-content" does not exist
        // before that. The order is that of the layout, not of the widgets' creation.
        QStringList shown;
        // A std::function, because the lambda calls itself by name for the cloud's group. A widget
        // it walks must have a layout.
        const std::function<void(QWidget*)> walk = [&](QWidget* parent) {
            QLayout* layout = parent->layout();
            for (int i = 0; i < layout->count(); ++i) {
                // Null for a spacer or a nested layout; both are passed over, so a card placed
                // inside a nested layout would not be listed.
                QWidget* widget = layout->itemAt(i)->widget();
                if (!widget || !widget->isVisibleTo(screen.get()))
                    continue;
                // The group's own name is left out and its children take its place: with the cloud
                // on, the list gains "connect-ai-card", "settings-people-place" and
                // "settings-computers-place" at this point.
                if (widget->objectName() == "settings-cloud")
                    walk(widget);
                else
                    shown << widget->objectName();
            }
        };
        walk(find("settings-content"));
        return shown;
    }
    // Holds the widgets themselves, at all depths, so two equal sets mean that nothing was added,
    // removed or built anew in between.
    QSet<QWidget*> widgets() {
        const QList<QWidget*> all = section()->findChildren<QWidget*>();
        return QSet<QWidget*>(all.begin(), all.end());
    }
};
} // namespace

// Qt Test runs each private slot as a test, and one ending in _data fills the rows for the test of
// the same name. Each test builds its own Settings, and with it its own rig. The clipboard is
// shared by the whole process, so copyDiagnostics sets it before use.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Closed at first, with its cards not made until it opens; what the load and the warnings
    // dialog brought meanwhile is in them when they come.
    void startsClosed() {
        // Developer mode brings the pairing card, whose code is checked at the end.
        Settings s(board("x32"), Settings::developerMode);
        QVERIFY(s.shows("settings-section"));
        QVERIFY(!s.section()->findChild<QWidget*>("settings-content"));
        // The address field does not exist yet, so the section has to remember this text and put
        // it in when the card is made.
        s.section()->setWarningsText("av@example.org");
        s.open();
        QVERIFY(s.shows("appearance-card"));
        QCOMPARE(s.find<QLineEdit>("alert-email")->text(), QString("av@example.org"));
        // The dots stand for a code while no pairing document has come, as in the "no answer yet"
        // row of pairingTexts.
        QVERIFY(s.text("pair-code") != QString("……")); // the pairing document of the load
    }

    // Which cards show, in their order, by the board, the cloud, the sign-in port and dev mode.
    void cardsFollowTheirRules_data() {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<bool>("devMode");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QStringList>("cards");
        // The expected lists are put together from these three parts: the cloud's cards come
        // between top and bottom, and the developer cards after the bottom ones.
        const QStringList top{"appearance-card", "operator-card", "alert-card", "audio-input-card"};
        const QStringList bottom{"open-by-itself", "diagnostics-card"};
        const QStringList cloudCards{"connect-ai-card", "settings-people-place",
                                     "settings-computers-place"};
        QTest::newRow("console") << board() << false << false << top + bottom;
        // Without a console in the status, "alert-card" and "audio-input-card" drop out of the top
        // part.
        QTest::newRow("demo board: no warnings, no audio")
            << QJsonObject{{"state", "ready"}} << false << false
            << QStringList{"appearance-card", "operator-card"} + bottom;
        QTest::newRow("cloud: add your AI") << board("yamaha-rcp", {{"cloud", true}}) << false
                                            << false << top + cloudCards + bottom;
        // The text "true" is not the JSON value true, so the cloud's cards stay away.
        QTest::newRow("cloud not exactly true")
            << board("yamaha-rcp", {{"cloud", "true"}}) << false << false << top + bottom;
        QTest::newRow("demo board with the cloud")
            << demoBoard << false << false
            << QStringList{"appearance-card", "operator-card"} + cloudCards + bottom;
        // The yamaha-rcp family leaves out the Calvio card; an absent family, in the next row,
        // does not.
        QTest::newRow("dev mode, yamaha-rcp: pairing only")
            << board("yamaha-rcp") << true << false << top + bottom + QStringList{"pairing-card"};
        QTest::newRow("dev mode, no family: both")
            << board("") << true << false
            << top + bottom + QStringList{"calvio-card", "pairing-card"};
        QTest::newRow("dev mode, x32: both")
            << board("x32") << true << false
            << top + bottom + QStringList{"calvio-card", "pairing-card"};
        QTest::newRow("sign-in port: the account card first")
            << board() << false << true << QStringList{"settings-account-place"} + top + bottom;
    }
    void cardsFollowTheirRules() {
        QFETCH(QJsonObject, status);
        QFETCH(bool, devMode);
        QFETCH(bool, signIn);
        // Captures by reference are fine here: the callback runs inside the constructor, while the
        // fetched values are still alive.
        Settings s(status, [&](Rig& rig) {
            if (devMode)
                Settings::developerMode(rig);
            if (signIn)
                rig.auth = std::make_shared<FakeAuthPort>();
        });
        // An account card stands in the place either way; without a port it stays out.
        s.section()->setCard(SettingsSection::Slot::account, [] { return new QLabel("account"); });
        s.open();
        // Compares with the row's column named "cards", so a missing, extra or misplaced card
        // fails alike.
        QTEST(s.cards(), "cards");
    }

    // The people and computers cards ask for their lists when made, so they are made when the
    // section first shows them, and only once.
    void accountCardsAreMadeWhenFirstShown() {
        const QJsonObject cloud = board("x32", {{"cloud", true}});
        Settings s(cloud, [](Rig& rig) { rig.auth = std::make_shared<FakeAuthPort>(); });
        QVERIFY(!s.section()->findChild<QWidget*>("account-card"));
        // Load has asked for the users once already, so the people card's own request makes the
        // count 2 below, while the computers go from 0 to 1.
        QCOMPARE(s.rig.service().count("GET /users"), 1); // the owner's address, not the card
        QCOMPARE(s.rig.service().count("GET /computers"), 0);
        s.open();
        QVERIFY(s.shows("account-card"));
        QVERIFY(s.shows("users-card"));
        QVERIFY(s.shows("computers-card"));
        QCOMPARE(s.rig.service().count("GET /users"), 2);
        QCOMPARE(s.rig.service().count("GET /computers"), 1);
        // Closes the section. Neither the reopening nor the poll that follows may make the cards
        // again, so both counts stay where they are.
        s.click("settings-toggle");
        s.open();
        s.poll(cloud);
        QCOMPARE(s.rig.service().count("GET /users"), 2);
        QCOMPARE(s.rig.service().count("GET /computers"), 1);
    }

    // The cards open the account website's links; what the service names is opened only when it
    // is a web address.
    void accountLinksOpenOnlyWebAddresses_data() {
        QTest::addColumn<QString>("manageUrl");
        QTest::addColumn<bool>("opens");
        QTest::newRow("web") << "https://account.example.org/c/7/people" << true;
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
    }
    void accountLinksOpenOnlyWebAddresses() {
        QFETCH(QString, manageUrl);
        QFETCH(bool, opens);
        Settings s(board("x32", {{"cloud", true}}));
        QList<QUrl> opened;
        // Stands in for opening a browser: it notes the address and reports success.
        s.rig.urlOpener = [&opened](const QUrl& url) {
            opened << url;
            return true;
        };
        // Must be set before open(), because the people card asks for its list when it is first
        // made.
        s.rig.service().replies["GET /users"] = {{"users", QJsonArray()},
                                                 {"manage_url", manageUrl}};
        s.open();
        s.click("users-manage");
        // The click is the same for both rows; for the file address the opener must not be called
        // at all, hence the empty list.
        QCOMPARE(opened, opens ? QList<QUrl>{QUrl(manageUrl)} : QList<QUrl>());
    }

    // Cards come and go with the rules and polls rebuild nothing; the add-your-AI code is asked
    // for again only when it comes back into view.
    void cardsUpdateInPlace() {
        const QJsonObject cloud = board("x32", {{"cloud", true}});
        Settings s(cloud);
        s.open();
        QVERIFY(s.find<QPushButton>("add-ai-this-computer")->isEnabled());
        // Taken with the cloud's cards in view, as the measure for both the polls and the
        // developer mode switch.
        const QSet<QWidget*> before = s.widgets();
        s.poll(cloud);
        s.poll(cloud);
        QCOMPARE(s.widgets(), before);
        QCOMPARE(s.rig.service().count("POST /connect/code"), 1);

        s.rig.app->toggleDevMode();
        QVERIFY(s.shows("pairing-card"));
        // A subset check, not equality: developer mode adds cards, but those that stood before
        // must still be the same widgets.
        QVERIFY(s.widgets().contains(before));
        // The cloud is gone from this status, so its card is destroyed, not just hidden. Developer
        // mode is still on, and the x32 family lets the Calvio card show.
        s.poll(board("x32"));
        QVERIFY(!s.section()->findChild<QWidget*>("connect-ai-card"));
        QVERIFY(s.shows("calvio-card"));

        s.poll(cloud);
        s.click("settings-toggle"); // closed
        s.open();
        // One request from the first opening, a second when the cloud came back by the poll, and a
        // third from closing and opening again. The two polls at the start added none.
        QCOMPARE(s.rig.service().count("POST /connect/code"), 3);
    }

    // Each field is filled once; after that a poll neither replaces typed text nor takes the focus.
    void typedTextOutlivesPolls_data() {
        // The widget's name and the config member differ in spelling, "alert-email" against
        // "alert_email", so each row gives both.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("member");
        QTest::newRow("operator") << "operator-name"
                                  << "operator";
        QTest::newRow("warnings") << "alert-email"
                                  << "alert_email";
    }
    void typedTextOutlivesPolls() {
        QFETCH(QString, field);
        QFETCH(QString, member);
        Settings s(board("yamaha-rcp", {{member, "pat@grace.example"}}));
        s.open();
        // A widget has the keyboard focus only in an active window, so this test needs the screen
        // really shown and active before hasFocus() means anything.
        s.screen->show();
        QApplication::setActiveWindow(s.screen.get());
        QVERIFY(QTest::qWaitForWindowActive(s.screen.get()));
        auto* edit = s.find<QLineEdit>(field);
        QCOMPARE(edit->text(), QString("pat@grace.example"));
        edit->setFocus();
        QTest::keyClicks(edit, ".uk");
        // The poll brings another address on purpose; with the same one, a field that was
        // overwritten could not be told from one left alone.
        s.poll(board("yamaha-rcp", {{member, "lee@grace.example"}}));
        // The same widget as before, so the card was not rebuilt around the text.
        QCOMPARE(s.find<QLineEdit>(field), edit);
        QCOMPARE(edit->text(), QString("pat@grace.example.uk"));
        QVERIFY(edit->hasFocus());
    }

    // Both fields send what they hold, trimmed; an empty one as an empty text.
    void fieldsSaveTrimmedText_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("message");
        // The operator goes to /settings and the warnings address to /host, so the whole call is
        // compared, path and body.
        QTest::newRow("operator") << "operator-name"
                                  << "save-operator"
                                  << "  Sam Reyes "
                                  << R"(POST /settings {"operator":"Sam Reyes"})"
                                  << "Operator saved";
        // Three spaces trim down to nothing, and the empty text is still sent: that is how a name
        // is cleared.
        QTest::newRow("no operator") << "operator-name"
                                     << "save-operator"
                                     << "   "
                                     << R"(POST /settings {"operator":""})"
                                     << "Operator cleared";
        QTest::newRow("warnings") << "alert-email"
                                  << "save-alert-email"
                                  << " av@grace.example"
                                  << R"(POST /host {"alert_email":"av@grace.example"})"
                                  << "Warnings address saved";
        QTest::newRow("no warnings address") << "alert-email"
                                             << "save-alert-email"
                                             << ""
                                             << R"(POST /host {"alert_email":""})"
                                             << "Warnings go to the church owner";
    }
    void fieldsSaveTrimmedText() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        // Both fields start out filled, so the rows that empty one make a real change.
        Settings s(
            board("yamaha-rcp", {{"operator", "Pat"}, {"alert_email", "pat@grace.example"}}));
        s.open();
        s.find<QLineEdit>(field)->setText(typed);
        // Forgets the calls of the load and the opening, so the save must account for each POST
        // found below.
        s.rig.service().calls.clear();
        QFETCH(QString, save);
        s.click(save);
        QFETCH(QString, sent);
        QCOMPARE(s.rig.service().calls.filter("POST"), QStringList{sent});
        QTEST(s.rig.app->message().value_or(QString()), "message");
        QCOMPARE(s.find<QLineEdit>(field)->text(), typed); // what was typed stays as typed
    }

    // A name longer than the service keeps is refused with a word as it is typed, never cut.
    void operatorNameTooLong_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note"); // empty: none, and Save works
        QTest::newRow("80") << QString(80, 'a') << QString();
        // The limit counts the trimmed name: 83 characters are typed here, but 80 are left once
        // the three spaces are gone.
        QTest::newRow("80 between spaces") << "  " + QString(80, 'a') + " " << QString();
        QTest::newRow("81") << QString(81, 'a')
                            << "At most 80 characters — this has 81. Shorten it to save.";
        QTest::newRow("120") << QString(120, 'a')
                             << "At most 80 characters — this has 120. Shorten it to save.";
    }
    void operatorNameTooLong() {
        QFETCH(QString, typed);
        QFETCH(QString, note);
        Settings s;
        s.open();
        auto* field = s.find<QLineEdit>("operator-name");
        field->setFocus();
        // Typed key by key, as a user would. A maximum length set on the field would cut the 81st
        // character and fail the next check.
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), typed); // all of it, to mend
        QCOMPARE(s.shows("operator-name-too-long"), !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(s.text("operator-name-too-long"), note);
        QCOMPARE(s.find("save-operator")->isEnabled(), note.isEmpty());
        // Return is a second way to save beside the button, so it must be held back too: the name
        // of 81 sends nothing, the name of 80 is sent once.
        QTest::keyClick(field, Qt::Key_Return);
        s.settle();
        QCOMPARE(s.rig.service().count("POST /settings"), note.isEmpty() ? 1 : 0);

        // Set from code, not typed, so the note and the button have to follow a change of text
        // however it comes about.
        field->setText(QString(80, 'b')); // mended
        QVERIFY(!s.shows("operator-name-too-long"));
        QVERIFY(s.find("save-operator")->isEnabled());
    }

    // Inputs plugged in or pulled out while Settings was closed show when it opens again.
    void audioInputsLoadAgainWhenSettingsOpenAgain() {
        Settings s;
        s.screen->show();
        s.open();
        // Compared as a difference, so the test does not depend on how often the start and the
        // first opening load the inputs.
        const int loads = s.rig.service().count("GET /audio/devices");
        QVERIFY(loads >= 1);
        // The first click closes, the second opens, and the pair together may cost one more
        // request.
        s.click("settings-toggle");
        s.click("settings-toggle");
        QCOMPARE(s.rig.service().count("GET /audio/devices"), loads + 1);
    }

    void failedSaveKeepsTheField() {
        Settings s;
        s.open();
        // Refused after the section is open, so the load goes through and the save alone fails.
        s.rig.service().refusals["POST /settings"] = "read only";
        s.find<QLineEdit>("operator-name")->setText("Sam");
        s.click("save-operator");
        QVERIFY(s.rig.app->message().value_or(QString()).startsWith("Couldn't save the operator."));
        QCOMPARE(s.find<QLineEdit>("operator-name")->text(), QString("Sam"));
    }

    void warningsDialogWritesTheField() {
        Settings s(board("yamaha-rcp", {{"cloud", true}}));
        s.open();
        s.click("warnings-change");
        QDialog* dialog = openDialog("warnings-dialog");
        QVERIFY(dialog);
        // The spaces must be gone when the address reaches the field in the settings below.
        control<QLineEdit>(dialog, "warnings-email")->setText("  av@grace.example ");
        control<QPushButton>(dialog, "warnings-save")->click();
        s.settle();
        QCOMPARE(s.find<QLineEdit>("alert-email")->text(), QString("av@grace.example"));
    }

    // The switch says when open by itself could not be set up on this computer, and why.
    void switchSaysWhyItIsNotInPlace() {
        // Shared with the rig, so the test can take the problem away later while the app holds the
        // same policy.
        const auto policy = std::make_shared<FakePolicy>();
        policy->problem = "systemctl: Failed to connect to bus: No medium found";
        Settings s(board(), [policy](Rig& rig) { rig.alwaysOn = policy; });
        s.open();
        QVERIFY(s.shows("open-by-itself-problem"));
        QCOMPARE(s.text("open-by-itself-problem"),
                 "Couldn't set this up on this " + computerWord() +
                     ": systemctl: Failed to connect to bus: No medium found");
        // The switch starts on, so this click turns it off and the problem line goes, though the
        // policy would still fail.
        s.click("open-by-itself"); // off: nothing is kept ready, nothing fails
        QVERIFY(!s.shows("open-by-itself-problem"));
        // With the problem gone, turning the switch on again must succeed and leave the line
        // hidden.
        policy->problem.reset();
        s.click("open-by-itself");
        QVERIFY(s.find<QCheckBox>("open-by-itself")->isChecked());
        QVERIFY(!s.shows("open-by-itself-problem"));
    }

    void switchAndLookFollowTheState() {
        Settings s;
        s.open();
        auto* itself = s.find<QCheckBox>("open-by-itself");
        QVERIFY(itself->isChecked());
        // One click has to reach three places: the app's state, the stored preference and the
        // service.
        itself->click();
        s.settle();
        QVERIFY(!s.rig.app->openByItself());
        QCOMPARE(s.rig.prefs->values.value("open_by_itself"), QVariant(false));
        QVERIFY(s.rig.service().calls.contains(R"(POST /host {"open_by_itself":false})"));
        // The other direction: the state changes in the app and the switch has to follow without
        // being clicked.
        s.rig.app->setOpenByItself(true);
        s.settle();
        QVERIFY(itself->isChecked());

        QVERIFY(s.find<QPushButton>("theme-mode-system")->isChecked());
        s.click("theme-mode-dark");
        QCOMPARE(s.rig.app->themeMode(), ThemeMode::dark);
        QCOMPARE(s.rig.prefs->values.value("theme_mode"), QVariant("dark"));
        // There is no settle() after this, so the buttons have to change at once, during the call.
        s.rig.app->setThemeMode(ThemeMode::light);
        QVERIFY(s.find<QPushButton>("theme-mode-light")->isChecked());
        QVERIFY(!s.find<QPushButton>("theme-mode-dark")->isChecked());
    }

    // The message names the channel and the curve; the line under the fields says the same.
    void calvioSave_data() {
        // `answer` is the service's reply to the save; the message and the line under the fields
        // are both worked out from it and the path.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("curve");
        // A path of spaces counts as no path, so the empty answer is not taken for a curve that
        // failed to load.
        QTest::newRow("no path") << "   " << QJsonObject{}
                                 << "Calvio settings saved (ref mic ch 24; no cal file)"
                                 << "No cal file path — measure uses sensitivity only";
        // Without a reason the message says "unknown" while the line asks to check the path.
        QTest::newRow("unreadable, no reason")
            << "/cal/xref.txt" << QJsonObject{{"cal_curve_loaded", false}}
            << "Calvio settings saved (ch 24) but curve not loaded: unknown"
            << "Curve not loaded: check path";
        // The answer has no "cal_curve_loaded" here; its absence counts as not loaded.
        QTest::newRow("unreadable with a reason")
            << "/cal/xref.txt" << QJsonObject{{"cal_curve_error", "no such file"}}
            << "Calvio settings saved (ch 24) but curve not loaded: no such file"
            << "Curve not loaded: no such file";
        QTest::newRow("loaded") << " /cal/xref.txt "
                                << QJsonObject{{"cal_curve_loaded", true},
                                               {"cal_point_count", 480},
                                               {"cal_format", "rew"}}
                                << "Calvio settings saved — cal curve loaded (480 pts, ch 24)"
                                << "Curve loaded into Tessil: 480 pts (rew)";
        // With no format in the answer, "cal" stands in its place.
        QTest::newRow("loaded, no format")
            << "/cal/xref.txt" << QJsonObject{{"cal_curve_loaded", true}, {"cal_point_count", 12}}
            << "Calvio settings saved — cal curve loaded (12 pts, ch 24)"
            << "Curve loaded into Tessil: 12 pts (cal)";
    }
    void calvioSave() {
        QFETCH(QString, path);
        QFETCH(QJsonObject, answer);
        // No family in the status, plus developer mode, is one of the cases where the Calvio card
        // shows.
        Settings s(board(""), Settings::developerMode);
        s.open();
        QVERIFY(!s.shows("cal-curve-status"));
        s.rig.service().replies["POST /settings"] = answer;
        s.find<QLineEdit>("cal-file-path")->setText(path);
        s.click("save-calvio-settings");
        // One call, with the path trimmed. The channel and the model were not touched, so they go
        // out as their defaults, 24 and "Sonarworks XREF 20".
        QCOMPARE(s.rig.service().calls.filter("POST /settings"),
                 QStringList{QString(R"(POST /settings {"ref_mic_channel":24,"cal_file_path":"%1",)"
                                     R"("ref_mic_model":"Sonarworks XREF 20"})")
                                 .arg(path.trimmed())});
        QTEST(s.rig.app->message().value_or(QString()), "message");
        QVERIFY(s.shows("cal-curve-status"));
        QTEST(s.text("cal-curve-status"), "curve");
    }

    void failedCalvioSaveEmptiesTheCurveLine() {
        Settings s(board("x32"), Settings::developerMode);
        s.open();
        // A save that works comes first, to bring the line into view; otherwise its absence after
        // the refusal would prove nothing.
        s.click("save-calvio-settings");
        QVERIFY(s.shows("cal-curve-status"));
        s.rig.service().refusals["POST /settings"] = "read only";
        s.click("save-calvio-settings");
        QVERIFY(!s.shows("cal-curve-status"));
        QVERIFY(s.rig.app->message().value_or(QString()).startsWith("Couldn't save the Calvio"));
    }

    // The fields come from the settings document in developer mode, else from the status.
    void calvioFieldsFill_data() {
        QTest::addColumn<QJsonObject>("settings"); // empty: GET /settings fails
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        // The body of the save, used to read back what the fields hold: channel, path and model,
        // in that order.
        const QString saved = R"({"ref_mic_channel":%1,"cal_file_path":"%2","ref_mic_model":"%3"})";
        // The document wins over the status, 7 and not 3, and the fraction of 7.9 is dropped, not
        // rounded.
        QTest::newRow("settings document") << QJsonObject{{"ref_mic_channel", 7.9},
                                                          {"cal_file_path", "/a.txt"},
                                                          {"ref_mic_model", "Earthworks M23"}}
                                           << QJsonObject{{"ref_mic_channel", 3}} << "Ch 7"
                                           << saved.arg("7", "/a.txt", "Earthworks M23");
        // Once the document has come, the status is not used to fill its gaps: "/c.txt" is ignored
        // and the path is empty. An empty model gives the default one.
        QTest::newRow("members missing")
            << QJsonObject{{"ref_mic_model", ""}} << QJsonObject{{"cal_file_path", "/c.txt"}}
            << "Ch 24" << saved.arg("24", "", "Sonarworks XREF 20");
        QTest::newRow("from the status")
            << QJsonObject{} << QJsonObject{{"ref_mic_channel", 12}, {"cal_file_path", "/c.txt"}}
            << "Ch 12" << saved.arg("12", "/c.txt", "Sonarworks XREF 20");
        // Channel 40 has no entry in the list, so it shows as the placeholder, and saving must
        // send 40 back instead of a listed channel.
        QTest::newRow("a channel not offered is kept")
            << QJsonObject{{"ref_mic_channel", 40}} << QJsonObject{} << "Ch 40"
            << saved.arg("40", "", "Sonarworks XREF 20");
    }
    void calvioFieldsFill() {
        QFETCH(QJsonObject, settings);
        QFETCH(QJsonObject, config);
        Settings s(board("x32", config), [&](Rig& rig) {
            Settings::developerMode(rig);
            if (settings.isEmpty())
                rig.service().refusals["GET /settings"] = "busy";
            rig.service().replies["GET /settings"] = settings;
        });
        s.open();
        auto* channel = s.find<QComboBox>("ref-mic-channel");
        // A current index below 0 means no entry is chosen; what the user sees then is the
        // placeholder.
        QTEST(channel->currentIndex() < 0 ? channel->placeholderText() : channel->currentText(),
              "shown");
        s.click("save-calvio-settings");
        QFETCH(QString, sent);
        QCOMPARE(s.rig.service().calls.filter("POST /settings"),
                 QStringList{"POST /settings " + sent});
    }

    void choosingAChannelSendsNothingUntilSaved() {
        Settings s(board(""), Settings::developerMode);
        s.open();
        auto* channel = s.find<QComboBox>("ref-mic-channel");
        s.rig.service().calls.clear();
        channel->setCurrentIndex(4);
        // Qt emits activated for a user's choice, not for setCurrentIndex(), so the test sends it
        // by hand to act as the user.
        emit channel->activated(4);
        s.settle();
        QCOMPARE(s.rig.service().calls.filter("POST").size(), 0);
        s.click("save-calvio-settings");
        // Entry 4 counts from zero and is channel 5. value(0) gives an empty text when nothing was
        // sent, so the check fails instead of reading past the list.
        QVERIFY(s.rig.service()
                    .calls.filter("POST /settings")
                    .value(0)
                    .contains(R"("ref_mic_channel":5)"));
    }

    void pairingTexts_data() {
        QTest::addColumn<QJsonObject>("document"); // empty: GET /pairing fails
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("lan"); // empty: no address line
        const QString notListening =
            QStringLiteral("Not listening yet — open the Tessil or %1 New code").arg(tapWord());
        QTest::newRow("no answer yet") << QJsonObject{} << "……"
                                       << "Loading pairing…"
                                       << "";
        // The service answered but has no code: dashes, as against the dots of no answer at all.
        QTest::newRow("no code") << QJsonObject{{"listening", false}} << "------" << notListening
                                 << "";
        // The code is a text, which keeps its leading zero, and the two entries in "paired" give
        // the count.
        QTest::newRow("listening")
            << QJsonObject{{"code", "042117"}, {"listening", true}, {"paired", QJsonArray{1, 2}}}
            << "042117"
            << "Listening on your local network · 2 paired"
            << "";
        // A code that comes as a number is shown by its digits, and a missing "paired" counts as
        // 0.
        QTest::newRow("listening, none paired")
            << QJsonObject{{"code", 314159}, {"listening", true}} << "314159"
            << "Listening on your local network · 0 paired"
            << "";
        // The empty address and the one of a single space are both passed over. With no
        // "listening" member the line reads as not listening.
        QTest::newRow("first address that is not empty")
            << QJsonObject{{"code", "1"}, {"lan_urls", QJsonArray{"", " ", "http://10.0.0.9:8765"}}}
            << "1" << notListening << "http://10.0.0.9:8765";
    }
    void pairingTexts() {
        QFETCH(QJsonObject, document);
        Settings s(board(), [&](Rig& rig) {
            Settings::developerMode(rig);
            if (document.isEmpty())
                rig.service().refusals["GET /pairing"] = "busy";
            rig.service().replies["GET /pairing"] = document;
        });
        s.open();
        QTEST(s.text("pair-code"), "code");
        QTEST(s.text("pairing-status-line"), "line");
        QFETCH(QString, lan);
        QCOMPARE(s.shows("pairing-lan-url"), !lan.isEmpty());
        if (!lan.isEmpty())
            QCOMPARE(s.text("pairing-lan-url"), lan);
        // Compares two yes-or-no values, so the message must be there when the request was refused
        // and must not be there otherwise.
        QCOMPARE(s.rig.app->message().value_or(QString()).startsWith("Couldn't load the Durnel"),
                 document.isEmpty());
    }

    // A new code replaces the document; a failed request keeps it. Neither is a busy action.
    void newPairingCode() {
        Settings s(board(), [](Rig& rig) {
            Settings::developerMode(rig);
            rig.service().replies["GET /pairing"] = QJsonObject{{"code", "111111"}};
        });
        s.open();
        // Only the refresh answers with the new code; the pairing document read at the opening
        // still had "111111".
        s.rig.service().replies["POST /pairing/refresh"] = QJsonObject{{"code", "222222"}};
        // Drops the load's own GET /status, so one found after the click can come from nothing but
        // the click.
        s.rig.service().calls.clear();
        s.click("pairing-refresh");
        QCOMPARE(s.text("pair-code"), QString("222222"));
        QCOMPARE(s.rig.app->message(), QString("New Durnel pairing code"));
        QVERIFY(!s.rig.service().calls.contains("GET /status")); // no refresh after it
        s.rig.service().refusals["POST /pairing/refresh"] = "busy";
        s.click("pairing-refresh");
        QCOMPARE(s.text("pair-code"), QString("222222"));
        // The button must come back after a failure, so that the user can try again.
        QVERIFY(s.find<QPushButton>("pairing-refresh")->isEnabled());
    }

    void copyDiagnostics_data() {
        QTest::addColumn<QJsonObject>("diagnostics");
        QTest::addColumn<bool>("copied");
        QTest::newRow("report") << QJsonObject{{"version", "2.1.0"}} << true;
        // "readiness" is a text here where the report expects an object. The report is still
        // copied, with a line that names the member.
        QTest::newRow("a member of the wrong kind, named in the report")
            << QJsonObject{{"version", "2.1.0"}, {"readiness", "ready"}} << true;
    }
    void copyDiagnostics() {
        QFETCH(QJsonObject, diagnostics);
        QFETCH(bool, copied);
        Settings s;
        s.rig.service().replies["GET /diagnostics"] = diagnostics;
        s.open();
        // A known text, so that the test can tell whether the click replaced it.
        QApplication::clipboard()->setText("before");
        s.click("copy-diagnostics");
        const QString clipboard = QApplication::clipboard()->text();
        QCOMPARE(clipboard != "before", copied);
        if (copied)
            QVERIFY(clipboard.contains("2.1.0"));
        // Holds both ways: the line appears for the row with the wrong member and stays out of the
        // plain report.
        QCOMPARE(clipboard.contains("\"readiness\" is not an object"),
                 diagnostics.contains("readiness"));
        const QString message = s.rig.app->message().value_or(QString());
        QCOMPARE(message == "Diagnostics copied — paste them into an email to the Tessil team",
                 copied);
        QVERIFY(!message.isEmpty());
        QVERIFY(s.find<QPushButton>("copy-diagnostics")->isEnabled());
    }
};

// Makes a QApplication for the run, which the widgets and the clipboard need.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
