/*
 * Tests the account, people and computers cards, and the app state behind them, against a fake
 * service, a fake cloud and a fake clock. Account and Service build a started app with scripted
 * answers and hand its methods to a card as callbacks; a test then clicks controls by identifier,
 * settles the clock and compares texts, recorded calls and messages. Answers needed at the start
 * must be scripted before the rig is started, and work begun by a click shows its result only
 * after settle() or an advance of the clock. Time is virtual, so fifteen minutes without use pass
 * in an instant.
 */
#include "screens/account_card.h"
#include "screens/card_wiring.h"
#include "screens/computers_card.h"
#include "screens/main_screen.h"
#include "screens/users_card.h"
#include "support/app_rig.h"
#include "support/fake_cloud.h"
#include "support/find.h"
#include "views/sign_in_guard.h"
#include "worker/cloud_records.h"

#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {
// Handed to the cards as the base of their website links; the tests expect links such as this plus
// "/account/people".
const QString origin = QStringLiteral("https://account.example.org");

// The smallest status reply these tests use for a running service: state "ready" and the given
// config, from which the campus slug and the production flag are read.
QJsonObject readyWith(const QJsonObject& config) {
    return {{"state", "ready"}, {"config", config}};
}

// Lets what a click started run: closed dialogs go, and the waits due now end.
void settle(FakeClock& clock) {
    // One pass may not be enough: an event can resume a coroutine that starts a new wait, and the
    // end of that wait can post another event. Time itself does not have to be advanced for waits
    // that are already due.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        clock.settle();
    }
}

// Runs a task without a value to its end on virtual time.
void finish(FakeClock& clock, QCoro::Task<> task) {
    // Turns the mere end of the task into the value true, which QVERIFY can check. The lambda
    // captures nothing and takes the task as a parameter, so the task lives in the coroutine's own
    // frame and does not depend on the lambda object.
    const auto done = [](QCoro::Task<> task) -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return true;
    };
    QVERIFY(settled(clock, done(std::move(task))));
}

// A service time this long before the rig's clock starts.
QString secondsBefore(qint64 seconds) {
    // A fresh FakeClock stands at the same start as the rig's, so the age a card shows can be
    // worked out by hand: secondsBefore(1500) reads as 25 minutes ago. It takes no account of time
    // a test has advanced since.
    return FakeClock().now().addSecs(-seconds).toUTC().toString(Qt::ISODate);
}

// isVisibleTo(root) tells whether the widget would show if root did, so a card need not be on
// screen. A missing widget counts as not shown, which means that a negative check also passes for
// a misspelt identifier.
bool shows(QWidget* root, const QString& id) {
    auto* found = root->findChild<QWidget*>(id);
    return found && found->isVisibleTo(root);
}

// Rows share the names of their parts, such as "row-title", so the row is found first and the part
// is looked for inside it.
QString rowText(QWidget* root, const QString& rowId, const char* part) {
    return control<QLabel>(control(root, rowId), part)->text();
}

// An app state with a sign-in port and a cloud account, and the account card presented what the
// main screen reads of it.
struct Account {
    // The order of the members matters: cloud is built from rig.clock, so rig comes first, and
    // card comes last so that it is destroyed before the counters and the app its callbacks use.
    Rig rig;
    std::shared_ptr<FakeAuthPort> port = std::make_shared<FakeAuthPort>();
    std::shared_ptr<FakeSeatClient> cloud = std::make_shared<FakeSeatClient>(rig.clock);
    int addYourAi = 0;
    int signIns = 0;
    int reloads = 0;
    std::unique_ptr<AccountCard> card;

    // Port, cloud and the scripted answers are put in place before started(), so that the app is
    // built with them. The callbacks and the present function capture this, so an Account must
    // stay where it was made.
    explicit Account(const QJsonObject& config = {}, const QJsonArray& memberships = {}) {
        rig.auth = port;
        rig.seats = cloud;
        cloud->answers["list_memberships"] = {{"memberships", memberships}};
        rig.service().statusDoc = readyWith(config);
        rig.started();
        card = std::make_unique<AccountCard>(
            AccountCard::Actions{.signOut = [this] { rig.app->signOut(); },
                                 .addYourAi = [this] { ++addYourAi; },
                                 .signIn = [this] { ++signIns; },
                                 .claim = [this] { return rig.app->claimCampus(); },
                                 .reload = [this] { ++reloads; }});
        const auto present = [this] { card->present(accountInputs(*rig.app)); };
        // The card is the context object of the connection, so a change signalled after the card
        // is gone no longer calls present. The direct call below draws the state that was reached
        // before the connection existed.
        QObject::connect(rig.app.get(), &AppState::changed, card.get(), present);
        present();
    }
    void signIn(const QString& email = "pat@grace.example") {
        port->signIn(email); // after the start, which ends any session it finds
        settle(rig.clock);
    }
    bool shows(const QString& id) const { return ::shows(card.get(), id); }
    QStringList seats() const {
        QStringList texts;
        for (QLabel* line : card->findChildren<QLabel*>("account-seat"))
            texts << line->text();
        return texts;
    }
    // "(none)" stands for the absence of a message, so that one string comparison covers both
    // cases and a failure prints something readable.
    QString message() const { return rig.app->message().value_or("(none)"); }
    // Presses "Claim this campus as owner" and answers the dialog.
    void claim(bool confirm) {
        // The click opens the dialog without blocking, so it can be looked up on the next line. A
        // QVERIFY that fails in this helper leaves only the helper; the test that called it goes
        // on, already marked as failed.
        control<QPushButton>(card.get(), "claim-campus")->click();
        QDialog* dialog = openDialog("claim-dialog");
        QVERIFY(dialog);
        control<QPushButton>(dialog, confirm ? "claim-confirm" : "claim-cancel")->click();
        settle(rig.clock);
    }
};

// The campus id follows from the slug, so that two seats never share one by accident:
// "grace-north" gets "c-grace-north".
QJsonObject seat(const QString& slug, bool active, const QString& role = "member") {
    return {
        {"campus_id", "c-" + slug}, {"campus_slug", slug}, {"seat_active", active}, {"role", role}};
}

// An app state on a fake service, for the people and computers cards.
struct Service {
    // open writes to opened through this, so a Service must stay where it was made, and a card it
    // hands out must be destroyed before it. The tests get that by declaring the card after the
    // Service.
    Rig rig;
    QStringList opened;
    LinkOpener open = [this](QString link) { opened << link; };

    // The script runs before the start, for answers that must be there from the beginning. Replies
    // may also be changed later through rig.service(), as the fake looks them up on each call.
    explicit Service(std::function<void(FakeWorkerClient&)> script = {}) {
        if (script)
            script(rig.service());
        rig.started();
    }
    // The card asks for its list when it is built, so after settle() the caller gets one with its
    // first answer already drawn. That first request counts as one in the tests that count them.
    std::unique_ptr<UsersCard> users() {
        auto card = std::make_unique<UsersCard>(
            rig.clock, [this] { return rig.app->users(); },
            [this](QString id) { return rig.app->setController(id); }, open, origin);
        settle(rig.clock);
        return card;
    }
    // The room is a value given to the card, while the list comes from the service. A test can
    // therefore change the room notes with setRoom() without another request.
    std::unique_ptr<ComputersCard> computers(const QJsonObject& room = {}) {
        auto card = std::make_unique<ComputersCard>(
            rig.clock, [this] { return rig.app->computers(); }, RoomInfo(room), open, origin);
        settle(rig.clock);
        return card;
    }
};
} // namespace

// QTest::addColumn and QFETCH carry values as QVariant, which needs the type to be declared. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(AccountCard::Inputs)

class TestAccount : public QObject {
    Q_OBJECT
private slots:
    // -- the account card --

    void signedOutAndSignedIn() {
        // Follows one card through signed out, signed in and signed out again, to show that it
        // changes in place with the app state. Both ways on from the signed-out card go through
        // callbacks, which are counted here instead of opening anything.
        Account a;
        QVERIFY(a.shows("account-scan-line"));
        QCOMPARE(control<QLabel>(a.card.get(), "account-scan-line")->text(),
                 QString("To add your own AI, scan the Add your AI code with your phone."));
        QVERIFY(!a.shows("sign-out"));
        QVERIFY(!a.shows("claim-campus"));
        // One click has two effects to check: the callback runs, and the line that offers signing
        // in on this computer is shown.
        control<QPushButton>(a.card.get(), "account-cant-scan")->click();
        QCOMPARE(a.addYourAi, 1);
        QVERIFY(a.shows("account-sign-in-line"));
        control<QPushButton>(a.card.get(), "account-sign-in")->click();
        QCOMPARE(a.signIns, 1);

        a.signIn();
        QVERIFY(!a.shows("account-scan-line"));
        QVERIFY(a.shows("sign-out"));
        QCOMPARE(control<QLabel>(a.card.get(), "account-email-line")->text(),
                 QString("pat@grace.example"));
        // Account scripts an empty list of memberships unless told otherwise, so the signed-in
        // card has to say that there are none.
        QVERIFY(a.shows("no-memberships"));

        control<QPushButton>(a.card.get(), "sign-out")->click();
        settle(a.rig.clock);
        // The call on the port shows that the session itself was ended, and not only that the card
        // was drawn as signed out.
        QVERIFY(a.port->calls.contains("signOut"));
        QCOMPARE(a.message(), QString("Signed out"));
        QVERIFY(a.shows("account-scan-line"));
        QVERIFY(!a.shows("sign-out"));
    }

    // Nobody stays signed in on a shared computer: the session ends by itself.
    void sessionEndsByItself_data() {
        // The log text is part of each row, because the three causes lead to the same signed-out
        // card and only the log tells them apart.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("logged");
        QTest::newRow("window hidden") << "hide"
                                       << "signed out: the window was hidden";
        QTest::newRow("window minimised") << "minimise"
                                          << "signed out: the window was minimised";
        QTest::newRow("Tessil quits") << "quit"
                                      << "signed out: Tessil quits";
    }

    void sessionEndsByItself() {
        QFETCH(QString, how);
        QFETCH(QString, logged);
        Account a;
        QWidget window;
        window.show();
        // The guard works on the window it is given and on the app state, not on the card. It must
        // be in place before the window is hidden below, as that is the change it has to notice.
        const SignInGuard guard(*a.rig.app, window, a.rig.clock);
        window.hide(); // nobody signed in: nothing to end
        window.show();
        QVERIFY(!a.port->calls.contains("signOut"));
        a.signIn();
        if (how == "hide")
            window.hide();
        else if (how == "minimise")
            window.showMinimized();
        else
            a.rig.app->quitEverything();
        // Signing out runs as a task, so the port and the card are looked at only after the
        // pending work has run.
        settle(a.rig.clock);
        QVERIFY(!a.port->isSignedIn());
        QVERIFY(a.rig.log.contains(logged));
        QVERIFY(a.shows("account-sign-in"));
    }

    // Any key, click or wheel in the app's windows is use; fifteen minutes without it end the
    // session.
    void sessionEndsAfterFifteenMinutesWithoutUse() {
        // The count restarts at each use. The key at 14 minutes and the click at 28 both come
        // before the limit, and the session then ends exactly 15 minutes after the click, at 43,
        // not a second sooner.
        Account a;
        QWidget window;
        auto* field = new QLineEdit(&window);
        window.show();
        const SignInGuard guard(*a.rig.app, window, a.rig.clock);
        a.signIn();
        a.rig.clock.advance(14min);
        QTest::keyClick(field, Qt::Key_A);
        a.rig.clock.advance(14min);
        // By now 28 minutes have passed since the sign-in but only 14 since the key press. Without
        // the restart the session would have ended at 15.
        QVERIFY(a.port->isSignedIn());
        QTest::mouseClick(field, Qt::LeftButton);
        // The last second is advanced on its own, here and in the second session, so that a limit
        // that is too short fails as surely as one that is too long.
        a.rig.clock.advance(15min - 1s);
        QVERIFY(a.port->isSignedIn());
        a.rig.clock.advance(1s);
        settle(a.rig.clock);
        QVERIFY(!a.port->isSignedIn());
        QVERIFY(a.rig.log.contains("signed out: 15 minutes without use"));

        a.signIn(); // a new session counts from its own start
        a.rig.clock.advance(15min - 1s);
        QVERIFY(a.port->isSignedIn());
        a.rig.clock.advance(1s);
        QVERIFY(!a.port->isSignedIn());
    }

    // The card alone, presented inputs: what shows, and a second present moves nothing.
    void presentedInputsShow_data() {
        // The rows pair what must show with what must not. The last two differ from the row
        // without a seat by one fact each, and each of those facts alone has to hide the claim
        // button.
        QTest::addColumn<AccountCard::Inputs>("inputs");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QList<Membership> seats{Membership(seat("grace-north", true))};
        QTest::newRow("signed out")
            << AccountCard::Inputs{} << QStringList{"account-scan-line", "account-sign-in"}
            << QStringList{"sign-out", "account-email-line", "claim-campus"};
        QTest::newRow("signed in, no seat")
            << AccountCard::Inputs{.signedIn = true, .email = "pat@grace.example"}
            << QStringList{"sign-out", "account-email-line", "no-memberships", "claim-campus"}
            << QStringList{"account-scan-line", "account-seats-label"};
        QTest::newRow("signed in with a seat there")
            << AccountCard::Inputs{.signedIn = true, .seats = seats, .memberOfCampus = true}
            << QStringList{"account-seats-label", "account-seat"}
            << QStringList{"no-memberships", "claim-campus"};
        QTest::newRow("a production campus")
            << AccountCard::Inputs{.signedIn = true, .productionCampus = true}
            << QStringList{"no-memberships"} << QStringList{"claim-campus"};
    }
    void presentedInputsShow() {
        QFETCH(AccountCard::Inputs, inputs);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // The card gets no callbacks, so it must draw from its inputs alone; the test clicks
        // nothing.
        AccountCard card({});
        card.present(inputs);
        for (const QString& id : shown)
            QVERIFY2(shows(&card, id), qPrintable(id));
        for (const QString& id : hidden)
            QVERIFY2(!shows(&card, id), qPrintable(id));
        // The pointers are compared, not the texts: a card that rebuilt its lines would look the
        // same but hold new widgets, and would lose the focus or a selection at each poll.
        const QList<QWidget*> before = card.findChildren<QWidget*>();
        card.present(inputs);
        QCOMPARE(card.findChildren<QWidget*>(), before);
        // The buttons are checked whether or not the row shows them, since control() finds hidden
        // widgets too. A button that is hidden now must not come back enabled while work is
        // running.
        inputs.busy = true;
        card.present(inputs);
        for (const char* id : {"sign-out", "account-sign-in", "account-cant-scan", "claim-campus"})
            QVERIFY2(!control<QPushButton>(&card, id)->isEnabled(), id);
    }

    void signedInWithoutAnAddress() {
        // A session may have an empty address. The line then falls back to a plain "Signed in"
        // instead of standing blank.
        Account a;
        a.signIn("");
        QCOMPARE(control<QLabel>(a.card.get(), "account-email-line")->text(), QString("Signed in"));
    }

    void membershipNames_data() {
        // The name is chosen in steps: campus_name, then campus_slug, then campus_id. An empty
        // name counts as missing, so the slug is used, and a numeric identifier such as 42 is
        // turned into text. Only the role "owner" adds a suffix.
        QTest::addColumn<QJsonObject>("membership");
        QTest::addColumn<QString>("line");
        QTest::newRow("name") << QJsonObject{{"campus_id", "c1"},
                                             {"campus_slug", "grace-north"},
                                             {"campus_name", "Grace North"}}
                              << "Grace North";
        QTest::newRow("slug without a name")
            << QJsonObject{{"campus_id", "c1"}, {"campus_slug", "grace-north"}} << "grace-north";
        QTest::newRow("empty name")
            << QJsonObject{{"campus_id", "c1"}, {"campus_slug", "grace-north"}, {"campus_name", ""}}
            << "grace-north";
        QTest::newRow("only the identifier, a number") << QJsonObject{{"campus_id", 42}} << "42";
        QTest::newRow("owner") << QJsonObject{{"campus_name", "Grace North"}, {"role", "owner"}}
                               << "Grace North · owner";
        QTest::newRow("admin is no owner")
            << QJsonObject{{"campus_name", "Grace North"}, {"role", "admin"}} << "Grace North";
    }
    void membershipNames() {
        QFETCH(QJsonObject, membership);
        QFETCH(QString, line);
        Account a({}, {membership});
        a.signIn();
        QVERIFY(a.shows("account-seats-label"));
        QVERIFY(!a.shows("no-memberships"));
        // The whole list is compared, so one membership must give exactly one line.
        QCOMPARE(a.seats(), QStringList{line});
    }

    void claimButtonRule_data() {
        // The rule behind the rows: a production campus hides the button, whatever the seats.
        // Otherwise, with a slug, only an active seat at that campus hides it, so an inactive one
        // there or an active one elsewhere does not. Without a slug there is nothing to match
        // against, and any seat, even an inactive one, hides it.
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QJsonArray>("memberships");
        QTest::addColumn<bool>("shown");
        const QJsonObject noSlug, slug{{"campus_slug", "grace-north"}};
        QTest::newRow("no slug, no seat") << noSlug << QJsonArray{} << true;
        QTest::newRow("no slug, an inactive seat elsewhere")
            << noSlug << QJsonArray{seat("elsewhere", false)} << false;
        QTest::newRow("slug, active seat there")
            << slug << QJsonArray{seat("elsewhere", false), seat("grace-north", true)} << false;
        QTest::newRow("slug, inactive seat there")
            << slug << QJsonArray{seat("grace-north", false)} << true;
        QTest::newRow("slug, active seat elsewhere")
            << slug << QJsonArray{seat("elsewhere", true)} << true;
        QTest::newRow("production, no seat")
            << QJsonObject{{"campus_slug", "grace-north"}, {"campus_is_production", true}}
            << QJsonArray{} << false;
        QTest::newRow("production, no slug")
            << QJsonObject{{"campus_is_production", true}} << QJsonArray{} << false;
        // Only the JSON value true marks a production campus. The text "yes" does not, so the
        // button is shown.
        QTest::newRow("production not exactly true")
            << QJsonObject{{"campus_slug", "grace-north"}, {"campus_is_production", "yes"}}
            << QJsonArray{} << true;
    }
    void claimButtonRule() {
        QFETCH(QJsonObject, config);
        QFETCH(QJsonArray, memberships);
        QFETCH(bool, shown);
        Account a(config, memberships);
        // The button belongs to the signed-in card, so without this step the rows that expect it
        // would fail whatever the config says.
        a.signIn();
        QCOMPARE(a.shows("claim-campus"), shown);
    }

    // A poll that changes nothing leaves every line as it is; a changed list draws its lines.
    void followsTheStateInPlace() {
        Account a({{"campus_slug", "grace-north"}}, {seat("grace-north", false)});
        a.signIn();
        // A QPointer turns null when its label is deleted, which tells a label that was kept from
        // one replaced by another with the same text.
        QPointer<QLabel> line = a.card->findChild<QLabel*>("account-seat");
        QVERIFY(line);
        a.rig.clock.advance(2s); // the next poll
        settle(a.rig.clock);
        // One status request belongs to the start, so two or more prove that a poll really ran;
        // otherwise an unchanged card would show nothing.
        QVERIFY(a.rig.service().count("GET /status") >= 2);
        QVERIFY(line);
        QCOMPARE(a.seats(), QStringList{"grace-north"});

        a.cloud->answers["list_memberships"] = {
            {"memberships", QJsonArray{seat("grace-north", true, "owner")}}};
        // The poll reads the service's status, while memberships come from the cloud, so the
        // changed list is loaded by an explicit call.
        a.rig.app->loadMemberships();
        settle(a.rig.clock);
        // The list differs in role and activity, so the old label must be gone. The seat at
        // grace-north is now active, which also takes the claim button away.
        QVERIFY(!line);
        QCOMPARE(a.seats(), QStringList{"grace-north · owner"});
        QVERIFY(!a.shows("claim-campus"));
    }

    void claimDialogNamesTheCampus_data() {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("campus");
        QTest::newRow("slug") << QString("grace-north") << "“grace-north”";
        QTest::newRow("no slug") << QString() << "this campus";
    }
    void claimDialogNamesTheCampus() {
        QFETCH(QString, slug);
        QFETCH(QString, campus);
        Account a({{"campus_slug", slug}});
        a.signIn();
        // The claim is cancelled at the end, so the dialog's wording can be checked without
        // scripting a code or a cloud answer.
        control<QPushButton>(a.card.get(), "claim-campus")->click();
        QDialog* dialog = openDialog("claim-dialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Claim this campus?"));
        QCOMPARE(control<QLabel>(dialog, "claim-text")->text(),
                 QString("This makes you the first owner of %1. You must be at the console: "
                         "Tessil makes a one-time proof code. It only works when the campus has "
                         "no owner yet and is not a production campus.")
                     .arg(campus));
        control<QPushButton>(dialog, "claim-cancel")->click();
        settle(a.rig.clock);
        // Cancel must stop everything: no one-time code is made at the console, and the screen is
        // not loaded again.
        QCOMPARE(a.rig.service().count("POST /seat/claim_code"), 0);
        QCOMPARE(a.reloads, 0);
    }

    void claimSucceeds() {
        // Traces a claim from end to end: the service makes the code, the cloud receives it with
        // the session's token, the memberships are read again, the message is set and the reload
        // callback runs once.
        Account a({{"campus_slug", "grace-north"}});
        a.signIn();
        a.rig.service().replies["POST /seat/claim_code"] = {{"claim_code", "vqc_9f2e"}};
        a.cloud->answers["claim_campus"] = {{"membership", seat("grace-north", true, "owner")}};
        // Replaced before the claim because the list is asked for again after it; the card's new
        // line comes from this answer.
        a.cloud->answers["list_memberships"] = {
            {"memberships", QJsonArray{seat("grace-north", true, "owner")}}};
        // Signing in has already listed the memberships. Clearing the record leaves only the calls
        // of the claim, so the comparison below can be exact in content and in order.
        a.cloud->calls.clear();
        a.claim(true);
        QCOMPARE(a.cloud->calls, QStringList({R"(claim_campus tok-1 {"code":"vqc_9f2e"})",
                                              "list_memberships tok-1"}));
        QCOMPARE(a.message(), QString("You are now the campus owner"));
        QCOMPARE(a.seats(), QStringList{"grace-north · owner"});
        QVERIFY(!a.shows("claim-campus"));
        QCOMPARE(a.reloads, 1);
    }

    // The claim button is busy while the claim runs, and stays after a failure.
    void claimFails_data() {
        // Two kinds of failure are told apart. A reply without a code that starts with "vqc_", in
        // that case, never reaches the cloud and gives a neutral message with the reason in the
        // details. A refusal by the cloud is shown in its own words, without details.
        QTest::addColumn<QJsonObject>("codeReply");
        QTest::addColumn<bool>("sentToCloud");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        const QString noCode = "The console did not return a claim code";
        const QString neutral = "Something went wrong. See details.";
        QTest::newRow("no code") << QJsonObject{} << false << neutral << noCode;
        QTest::newRow("code without the prefix")
            << QJsonObject{{"claim_code", "abc_9f2e"}} << false << neutral << noCode;
        QTest::newRow("prefix in another case")
            << QJsonObject{{"claim_code", "VQC_9f2e"}} << false << neutral << noCode;
        QTest::newRow("prefix not at the start")
            << QJsonObject{{"claim_code", "x vqc_9f2e"}} << false << neutral << noCode;
        QTest::newRow("the cloud refuses")
            << QJsonObject{{"claim_code", "vqc_9f2e"}} << true
            << QString("This campus already has an owner.") << "(none)";
    }
    void claimFails() {
        QFETCH(QJsonObject, codeReply);
        QFETCH(bool, sentToCloud);
        QFETCH(QString, message);
        QFETCH(QString, details);
        Account a({{"campus_slug", "grace-north"}});
        a.signIn();
        a.rig.service().replies["POST /seat/claim_code"] = codeReply;
        // Scripted for all rows, but reached only by the one with a usable code; the sentToCloud
        // column says which that is.
        a.cloud->refusals["claim_campus"] = {
            {{"error", "already_claimed"}, {"message", "This campus already has an owner."}}};
        a.cloud->calls.clear();
        // The delay holds the cloud's answer back for a virtual second, so that the busy state can
        // be seen between the two settles.
        a.cloud->delay = 1s;
        // The pointer is kept through the busy state and the failure, which also requires the card
        // to go on using the same button.
        auto* claim = control<QPushButton>(a.card.get(), "claim-campus");
        claim->click();
        control<QPushButton>(openDialog("claim-dialog"), "claim-confirm")->click();
        settle(a.rig.clock);
        // Without a usable code the claim has already failed by this point, so those rows expect
        // the buttons to be enabled again.
        QCOMPARE(claim->isEnabled(), !sentToCloud); // busy while the cloud answers
        QCOMPARE(control<QPushButton>(a.card.get(), "sign-out")->isEnabled(), !sentToCloud);
        a.rig.clock.advance(1s);
        settle(a.rig.clock);
        // The memberships are not read again after a failure, since nothing can have changed in
        // them.
        QCOMPARE(a.cloud->calls.filter("claim_campus").size(), sentToCloud ? 1 : 0);
        QCOMPARE(a.cloud->calls.filter("list_memberships").size(), 0);
        QCOMPARE(a.message(), message);
        QCOMPARE(a.rig.app->messageDetails().value_or("(none)"), details);
        QVERIFY(a.shows("claim-campus"));
        QVERIFY(claim->isEnabled());
        QCOMPARE(a.reloads, 1); // the screen loads again all the same
    }

    void claimWithoutASessionDoesNothing() {
        // Calls the app state directly, as a signed-out card offers no claim button. A usable code
        // is scripted, so the absence of calls is due to the missing session and not to a failing
        // reply.
        Account a;
        a.rig.service().replies["POST /seat/claim_code"] = {{"claim_code", "vqc_9f2e"}};
        QCOMPARE(settled(a.rig.clock, a.rig.app->claimCampus()).has_value(), false);
        QCOMPARE(a.rig.service().count("POST /seat/claim_code"), 0);
        QVERIFY(a.cloud->calls.isEmpty());
        QCOMPARE(a.message(), QString("(none)"));
    }

    // -- the owner's address --

    void ownerEmail_data() {
        // The first user whose role is "owner" decides. The email is used when there is one, then
        // the name if it looks like an address, and otherwise no address is known. An address on a
        // user with another role is ignored, as the row without an owner shows.
        QTest::addColumn<QJsonArray>("users");
        QTest::addColumn<QString>("expected");
        const QJsonObject member{{"name", "Dana"}, {"email", "dana@grace.example"}};
        QTest::newRow("email") << QJsonArray{member, QJsonObject{{"name", "Ruth"},
                                                                 {"role", "owner"},
                                                                 {"email", "ruth@grace.example"}}}
                               << "ruth@grace.example";
        QTest::newRow("name with an at sign")
            << QJsonArray{QJsonObject{{"name", "ruth@grace.example"}, {"role", "owner"}}}
            << "ruth@grace.example";
        QTest::newRow("neither") << QJsonArray{QJsonObject{{"name", "Ruth"}, {"role", "owner"}}}
                                 << "(none)";
        QTest::newRow("no owner") << QJsonArray{member} << "(none)";
        QTest::newRow("the first owner")
            << QJsonArray{QJsonObject{{"role", "owner"}, {"email", "first@grace.example"}},
                          QJsonObject{{"role", "owner"}, {"email", "second@grace.example"}}}
            << "first@grace.example";
    }
    void ownerEmail() {
        QFETCH(QJsonArray, users);
        QFETCH(QString, expected);
        Rig rig;
        // The test begins with a known address, so the rows that expect "(none)" prove that an
        // answer without one clears the old value and does not just leave it unset.
        rig.service().replies["GET /users"] = {
            {"users", QJsonArray{QJsonObject{{"role", "owner"}, {"email", "old@grace.example"}}}}};
        AppState& app = rig.started();
        finish(rig.clock, app.loadOwnerEmail());
        QCOMPARE(app.ownerEmail(), std::optional<QString>("old@grace.example"));

        rig.service().replies["GET /users"] = {{"users", users}};
        int notified = 0;
        // Counted from here on, so the signal from loading the old address is left out. Each row
        // changes the address once, and that must be signalled once, because the cards redraw on
        // it.
        connect(&app, &AppState::changed, this, [&notified] { ++notified; });
        finish(rig.clock, app.loadOwnerEmail());
        QCOMPARE(app.ownerEmail().value_or("(none)"), expected);
        QCOMPARE(notified, 1);
        finish(rig.clock, app.loadOwnerEmail()); // the same again is no news
        QCOMPARE(notified, 1);
    }

    void failedPeopleListKeepsTheOwnerEmail() {
        Rig rig;
        rig.service().replies["GET /users"] = {
            {"users", QJsonArray{QJsonObject{{"role", "owner"}, {"email", "ruth@grace.example"}}}}};
        AppState& app = rig.started();
        finish(rig.clock, app.loadOwnerEmail());
        // A refusal is not an answer about the owner, so the address learned before must stand.
        // Contrast a successful answer without an owner, which clears it.
        rig.service().refusals["GET /users"] = "no account";
        finish(rig.clock, app.loadOwnerEmail());
        QCOMPARE(app.ownerEmail(), std::optional<QString>("ruth@grace.example"));
        QCOMPARE(app.message(), std::nullopt); // nothing the operator asked for
    }

    // The main screen looks the address up while it is not known, and then no more.
    void mainScreenLooksTheOwnerUp() {
        Rig rig;
        rig.service().replies["GET /users"] = {
            {"users", QJsonArray{QJsonObject{{"role", "owner"}, {"email", "ruth@grace.example"}}}}};
        rig.started();
        // Building the screen is enough to start the look-up; nothing is clicked before the first
        // count.
        MainScreen screen(*rig.app);
        settle(rig.clock);
        QCOMPARE(rig.service().count("GET /users"), 1);
        QCOMPARE(rig.app->ownerEmail(), std::optional<QString>("ruth@grace.example"));
        // A refresh loads the screen again, but the address is known by now, so the number of
        // requests must stay at one.
        control<QToolButton>(&screen, "refresh")->click();
        settle(rig.clock);
        QCOMPARE(rig.service().count("GET /users"), 1);
    }

    // -- the people card --

    void userRows_data() {
        // The first row has both controller and can_control set, and having control must win: the
        // badge shows and the button does not. Its last use 1500 seconds before the clock's start
        // reads as 25 min ago.
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("trailing"); // "control", "give" or ""
        QTest::newRow("controller who could be given control")
            << QJsonObject{{"user_id", "u1"},
                           {"name", "Ruth"},
                           {"role", "owner"},
                           {"ai_connected", true},
                           {"controller", true},
                           {"can_control", true},
                           {"last_used_at", secondsBefore(1500)}}
            << QString("Ruth · Owner") << QString("AI connected · last used 25 min ago")
            << "control";
        QTest::newRow("may be given control")
            << QJsonObject{{"user_id", "u1"},
                           {"name", "Marcus"},
                           {"role", "admin"},
                           {"can_control", true}}
            << QString("Marcus · Admin") << QString("AI not connected") << "give";
        // Only owner and admin have titles of their own here; a role such as "pastor" is shown as
        // Member, and so is a missing one.
        QTest::newRow("another role is a member")
            << QJsonObject{{"user_id", "u1"}, {"name", "Sam"}, {"role", "pastor"}}
            << QString("Sam · Member") << QString("AI not connected") << "";
        // Missing fields have wordings of their own: no name gives "Someone", and no last use
        // gives "not yet".
        QTest::newRow("nothing known")
            << QJsonObject{{"user_id", "u1"}, {"ai_connected", true}} << QString("Someone · Member")
            << QString("AI connected · last used not yet") << "";
        QTest::newRow("used three days ago")
            << QJsonObject{{"user_id", "u1"},
                           {"name", "Dana"},
                           {"ai_connected", true},
                           {"last_used_at", secondsBefore(3 * 24 * 3600)}}
            << QString("Dana · Member") << QString("AI connected · last used 3 days ago") << "";
    }
    // Lists longer than any church has stop at their caps, with a line counting the rest.
    void longListsAreCapped_data() {
        // The cap is 100 rows for both lists. Sizes at the cap and one over it catch an error of
        // one: 100 entries give no extra line, 101 give "1 more not shown" and 10000 give 9900.
        QTest::addColumn<QString>("list"); // "users" or "computers"
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("notShown");
        QTest::newRow("users, a few") << "users" << 3 << 3 << "";
        QTest::newRow("users, at the cap") << "users" << 100 << 100 << "";
        QTest::newRow("users, far over") << "users" << 10000 << 100 << "9900 more not shown";
        QTest::newRow("computers, a few") << "computers" << 3 << 3 << "";
        QTest::newRow("computers, one over") << "computers" << 101 << 100 << "1 more not shown";
        QTest::newRow("computers, far over")
            << "computers" << 10000 << 100 << "9900 more not shown";
    }
    void longListsAreCapped() {
        QFETCH(QString, list);
        QFETCH(int, size);
        const bool users = list == "users";
        QJsonArray entries;
        for (int i = 0; i < size; ++i)
            entries.append(users ? QJsonObject{{"user_id", QString("u%1").arg(i)}, {"name", "Pat"}}
                                 : QJsonObject{{"device_id", QString("d%1").arg(i)}});
        // The lambda captures by reference, which holds because Service runs it inside its
        // constructor, while the entries and the name are still in scope.
        Service s([&](FakeWorkerClient& service) {
            service.replies["GET /" + list] = {{list, entries}};
        });
        std::unique_ptr<QWidget> card;
        if (users)
            card = s.users();
        else
            card = s.computers();
        // The expression is anchored at both ends so that only the rows are counted, and not the
        // parts inside them whose names also carry an identifier.
        const QString row = users ? "^user-u\\d+$" : "^computer-d\\d+$";
        QTEST(int(card->findChildren<QWidget*>(QRegularExpression(row)).size()), "rows");
        QFETCH(QString, notShown);
        // Looked up with findChild() and not control(), because the line is rightly absent for
        // short lists and control() would fail the test for that.
        auto* line = card->findChild<QLabel*>(list + "-not-shown");
        QCOMPARE(line ? line->text() : QString(), notShown);
    }

    void userRows() {
        QFETCH(QJsonObject, user);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, trailing);
        Service s;
        // A second user follows the one under test, so that the order of the rows can be checked.
        // The reply may be set after the start, as the list is first asked for when the card is
        // built.
        s.rig.service().replies["GET /users"] = {
            {"users", QJsonArray{user, QJsonObject{{"user_id", "u2"}, {"name", "Next"}}}}};
        auto card = s.users();
        QCOMPARE(rowText(card.get(), "user-u1", "row-title"), title);
        QCOMPARE(rowText(card.get(), "user-u1", "row-subtitle"), subtitle);
        // Both are checked in each row, so a card that shows the badge and the button together
        // fails, as does one that leaves out the one expected.
        QCOMPARE(shows(card.get(), "controller-u1"), trailing == "control");
        QCOMPARE(shows(card.get(), "give-control-u1"), trailing == "give");
        if (trailing == "control")
            QCOMPARE(control<QLabel>(card.get(), "controller-u1")->text(), QString("Has control"));
        card->show(); // laid out: in the order received
        QVERIFY(QTest::qWaitForWindowExposed(card.get()));
        // Positions are worked out only when the card is laid out, so the comparison has to come
        // after the window is exposed.
        QVERIFY(control(card.get(), "user-u1")->y() < control(card.get(), "user-u2")->y());
    }

    void peopleAnswers_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("manage");
        // The page the manage button opens unless the answer brings a manage_url of its own. A
        // failed request has no answer to read one from and so uses this page too.
        const QString page = origin + "/account/people";
        QTest::newRow("the request failed")
            << true << QJsonObject{} << "Couldn't reach your church's account just now." << page;
        QTest::newRow("no one") << false << QJsonObject{{"users", QJsonArray{}}}
                                << "No one has a seat yet." << page;
        QTest::newRow("no users member")
            << false << QJsonObject{} << "No one has a seat yet." << page;
        QTest::newRow("a page of its own")
            << false
            << QJsonObject{{"users", QJsonArray{}},
                           {"manage_url", "https://account.example.org/c/7/people"}}
            << QString("No one has a seat yet.") << "https://account.example.org/c/7/people";
    }
    void peopleAnswers() {
        QFETCH(bool, fails);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, empty);
        QFETCH(QString, manage);
        Service s([&](FakeWorkerClient& service) {
            service.replies["GET /users"] = answer;
            if (fails)
                service.refusals["GET /users"] = "no account";
        });
        auto card = s.users();
        // A failed request and an empty list are worded differently, so that an unreachable
        // account is not mistaken for one without people. A missing "users" member counts as an
        // empty list.
        QCOMPARE(control<QLabel>(card.get(), "users-empty")->text(), empty);
        control<QPushButton>(card.get(), "users-manage")->click();
        QCOMPARE(s.opened, QStringList{manage});
    }

    // After a hand-over, whether it worked or not, the people are asked for again.
    void handOver_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("message");
        QTest::newRow("handed over") << false << "Control handed over";
        QTest::newRow("refused") << true << "Dana can't be given control.";
    }
    void handOver() {
        QFETCH(bool, refused);
        QFETCH(QString, message);
        // The user has no name, so this also shows that the hand-over works from the user_id
        // alone.
        Service s([&](FakeWorkerClient& service) {
            service.replies["GET /users"] = {
                {"users", QJsonArray{QJsonObject{{"user_id", "u_dana"}, {"can_control", true}}}}};
            if (refused)
                service.refusals["POST /users/controller"] = "Dana can't be given control.";
        });
        auto card = s.users();
        QCOMPARE(s.rig.service().count("GET /users"), 1);
        control<QPushButton>(card.get(), "give-control-u_dana")->click();
        control<QPushButton>(openDialog("give-control-dialog"), "give-control-confirm")->click();
        settle(s.rig.clock);
        // The exact body is compared: the identifier of the row that was clicked, and nothing
        // else, goes to the service.
        QVERIFY(s.rig.service().calls.contains(R"(POST /users/controller {"user_id":"u_dana"})"));
        QCOMPARE(s.rig.app->message().value_or("(none)"), message);
        // One request from building the card and one after the hand-over. It is repeated after a
        // refusal too, because the list that offered the button may have been out of date.
        QCOMPARE(s.rig.service().count("GET /users"), 2);
        QVERIFY(card->findChild<QWidget*>("give-control-u_dana")); // drawn from the new answer
    }

    // The card says what control is, and nothing is handed over without a question whose
    // default is Cancel.
    void handOverAsksFirst_data() {
        // The question names the person who loses control, when there is one. With no controller
        // in the list that sentence is left out.
        QTest::addColumn<QJsonArray>("others");
        QTest::addColumn<QString>("text");
        QTest::newRow("someone has control")
            << QJsonArray{QJsonObject{
                   {"user_id", "u_ruth"}, {"name", "Ruth"}, {"controller", true}}}
            << "Dana's AI becomes the one that may change gain, faders and mutes while Control "
               "Mode is on. Ruth no longer has control.";
        QTest::newRow("no one has control")
            << QJsonArray{}
            << "Dana's AI becomes the one that may change gain, faders and mutes "
               "while Control Mode is on.";
    }
    void handOverAsksFirst() {
        QFETCH(QJsonArray, others);
        QFETCH(QString, text);
        // Dana comes after the others, so her button and the controller's name have to be taken
        // from different rows.
        QJsonArray users = others;
        users.append(QJsonObject{{"user_id", "u_dana"}, {"name", "Dana"}, {"can_control", true}});
        Service s([&](FakeWorkerClient& service) {
            service.replies["GET /users"] = {{"users", users}};
        });
        auto card = s.users();
        QCOMPARE(control<QLabel>(card.get(), "users-control-note")->text(),
                 QString("The person with control is the one whose AI may change the sound while "
                         "Control Mode is on."));
        control<QPushButton>(card.get(), "give-control-u_dana")->click();
        QDialog* dialog = openDialog("give-control-dialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Give control to Dana?"));
        QCOMPARE(control<QLabel>(dialog, "give-control-text")->text(), text);
        QVERIFY(control<QPushButton>(dialog, "give-control-cancel")->isDefault());
        QVERIFY(!control<QPushButton>(dialog, "give-control-confirm")->isDefault());
        // Return presses the default button, so this shows that an unthinking key press cancels.
        // The default is checked above as well, to tell a wrong default from a key that does
        // nothing.
        QTest::keyClick(dialog, Qt::Key_Return);
        settle(s.rig.clock);
        QVERIFY(!openDialog("give-control-dialog"));
        control<QPushButton>(card.get(), "give-control-u_dana")->click();
        openDialog("give-control-dialog")->reject(); // Escape
        settle(s.rig.clock);
        // The dialog was dismissed twice, by Return and by reject(), and neither may hand control
        // over. The list is not asked for again either, as nothing was attempted.
        QCOMPARE(s.rig.service().count("POST /users/controller"), 0);
        QCOMPARE(s.rig.service().count("GET /users"), 1);
    }

    // Refresh asks again, the bar shows while a request runs, and the newest answer is shown
    // even when an older one comes after it.
    void refreshShowsTheNewestAnswer() {
        // The requests overlap on purpose. The first starts at 0 s and takes 5 s; the refresh,
        // also at 0 s, takes 1 s. The newer answer is drawn at 1 s, and the older one, which ends
        // at 5 s, must be dropped.
        FakeClock clock;
        struct Ask {
            milliseconds takes;
            QString name;
        };
        // Taken in order: the first entry serves the request made when the card is built and the
        // second the refresh. A further request would find the list empty, so the card must not
        // ask more than twice.
        QList<Ask> asks{{5s, "Older"}, {1s, "Newer"}};
        auto card = std::make_unique<UsersCard>(
            clock,
            [&clock, &asks]() -> QCoro::Task<std::optional<SeatUsers>> {
                // Copied into the coroutine's frame before the wait, since the other call takes
                // from the same list while this one sleeps.
                const Ask ask = asks.takeFirst();
                auto wait = clock.sleep(ask.takes);
                co_await std::move(wait);
                co_return SeatUsers(QJsonObject{
                    {"users", QJsonArray{QJsonObject{{"user_id", "u1"}, {"name", ask.name}}}}});
            },
            [](QString) -> QCoro::Task<> { co_return; }, LinkOpener(), origin);
        auto* bar = card->findChild<QProgressBar*>();
        // The first request starts with the card, so the bar shows before anything is clicked.
        QVERIFY(bar && bar->isVisibleTo(card.get()));
        control<QToolButton>(card.get(), "users-refresh")->click();
        clock.advance(1s);
        QCOMPARE(rowText(card.get(), "user-u1", "row-title"), QString("Newer · Member"));
        // The bar follows the newest request: it goes when that one is answered, although the
        // older one is still running.
        QVERIFY(!bar->isVisibleTo(card.get()));
        // Takes the clock to 6 s, past the end of the older request, so that its answer has really
        // come before the row is checked again.
        clock.advance(5s);
        QCOMPARE(card->findChildren<QWidget*>("user-u1").size(), 1);
        QCOMPARE(rowText(card.get(), "user-u1", "row-title"), QString("Newer · Member"));
    }

    // -- the computers card --

    void roomNotes_data() {
        // A room name made only of spaces counts as none. For console_changed it is the type that
        // decides: an object shows the note even when it is empty, with general words for the
        // missing names, while any other value, such as true, shows nothing.
        QTest::addColumn<QJsonObject>("room");
        QTest::addColumn<QString>("thisRoom");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<QString>("consoleChanged");
        QTest::newRow("nothing known") << QJsonObject{} << "" << false << "";
        QTest::newRow("a room") << QJsonObject{{"room_name", "Sanctuary"}}
                                << "This computer is on the Sanctuary board." << false << "";
        QTest::newRow("a blank room") << QJsonObject{{"room_name", "  "}} << "" << false << "";
        QTest::newRow("covered") << QJsonObject{{"covered", true}} << "" << true << "";
        QTest::newRow("a new console")
            << QJsonObject{{"console_changed",
                            QJsonObject{{"seen", "Yamaha TF1"}, {"known", "the Sanctuary QL5"}}}}
            << QString() << false
            << "We found a new console — Yamaha TF1. This computer is still set up for the "
               "Sanctuary QL5; set it up for the new console on the website.";
        QTest::newRow("a new console, nothing said of it")
            << QJsonObject{{"console_changed", QJsonObject{}}} << "" << false
            << "We found a new console — a different board. This computer is still set up for "
               "its room; set it up for the new console on the website.";
        QTest::newRow("console_changed not an object")
            << QJsonObject{{"console_changed", true}} << "" << false << "";
    }
    void roomNotes() {
        QFETCH(QJsonObject, room);
        QFETCH(QString, thisRoom);
        QFETCH(bool, covered);
        QFETCH(QString, consoleChanged);
        Service s;
        // From another room's notes to these, in place.
        auto card = s.computers({{"room_name", "Youth room"},
                                 {"covered", true},
                                 {"console_changed", QJsonObject{{"seen", "X32"}}}});
        // The card starts with all three notes in force, so a row that expects one to be absent
        // proves that setRoom() takes it away and not merely that it was never drawn.
        card->setRoom(RoomInfo(room));
        QCOMPARE(shows(card.get(), "computers-this-room"), !thisRoom.isEmpty());
        if (!thisRoom.isEmpty())
            QCOMPARE(control<QLabel>(card.get(), "computers-this-room")->text(), thisRoom);
        QCOMPARE(shows(card.get(), "computers-covered"), covered);
        // The text is fixed, so it is compared even in the rows where the note is hidden;
        // control() finds hidden widgets as well.
        QCOMPARE(control<QLabel>(card.get(), "computers-covered")->text(),
                 QString("Another computer is already on this console, so this one is standing "
                         "by."));
        QCOMPARE(shows(card.get(), "computers-console-changed"), !consoleChanged.isEmpty());
        QCOMPARE(shows(card.get(), "console-changed-reconfigure"), !consoleChanged.isEmpty());
        // The rest presses the button of the new-console note, which only the rows with that note
        // show.
        if (consoleChanged.isEmpty())
            return;
        QCOMPARE(control<QLabel>(card.get(), "computers-console-changed")->text(), consoleChanged);
        control<QPushButton>(card.get(), "console-changed-reconfigure")->click();
        QCOMPARE(s.opened, QStringList{origin + "/account/computers"});
    }

    void computerRows_data() {
        // Ages are rounded down and change unit at set points: 119 seconds is still "just now", 47
        // h 59 min reads as 47 h, and 48 h becomes 2 days. "another app" is added when the
        // recorder is given and is not "tessil"; a missing recorder adds nothing.
        QTest::addColumn<QJsonObject>("computer");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("this computer")
            << QJsonObject{{"device_id", "dev_this"},  {"computer_name", "Sound desk Mac"},
                           {"room_name", "Sanctuary"}, {"this_computer", true},
                           {"recorder", "tessil"},     {"last_seen_at", secondsBefore(119)}}
            << QString("computer-dev_this") << QString("Sanctuary · Sound desk Mac (this computer)")
            << "Last seen just now";
        QTest::newRow("another app, two days ago")
            << QJsonObject{{"device_id", "dev_stream"},
                           {"computer_name", "Streaming PC"},
                           {"room_name", "Sanctuary"},
                           {"recorder", "calvio"},
                           {"last_seen_at", secondsBefore(48 * 3600)}}
            << QString("computer-dev_stream") << QString("Sanctuary · Streaming PC")
            << "Last seen 2 days ago · another app";
        // Names that are empty or blank are replaced with general words, and the numeric
        // identifier 7 still gives a row that can be found as "computer-7".
        QTest::newRow("blank names, never seen, a numeric identifier")
            << QJsonObject{{"device_id", 7}, {"computer_name", " "}, {"room_name", ""}}
            << QString("computer-7") << QString("No room yet · Computer") << "Last seen not yet";
        QTest::newRow("47 hours 59 minutes ago")
            << QJsonObject{{"device_id", "d"}, {"last_seen_at", secondsBefore(47 * 3600 + 59 * 60)}}
            << QString("computer-d") << QString("No room yet · Computer") << "Last seen 47 h ago";
    }
    void computerRows() {
        QFETCH(QJsonObject, computer);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        Service s;
        s.rig.service().replies["GET /computers"] = {{"computers", QJsonArray{computer}}};
        auto card = s.computers();
        QCOMPARE(rowText(card.get(), id, "row-title"), title);
        QCOMPARE(rowText(card.get(), id, "row-subtitle"), subtitle);
        // With a computer in the list the empty notice must not exist at all, so it is looked up
        // with findChild(), which allows for its absence.
        QVERIFY(!card->findChild<QWidget*>("computers-empty"));
    }

    void noComputers_data() {
        // Unlike the people card, this one words a failed request the same as an empty list, so
        // all three rows expect one text.
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("an empty list") << false << QJsonObject{{"computers", QJsonArray{}}};
        QTest::newRow("no computers member") << false << QJsonObject{};
        QTest::newRow("the request failed") << true << QJsonObject{};
    }
    void noComputers() {
        QFETCH(bool, fails);
        QFETCH(QJsonObject, answer);
        Service s([&](FakeWorkerClient& service) {
            service.replies["GET /computers"] = answer;
            if (fails)
                service.refusals["GET /computers"] = "no account";
        });
        auto card = s.computers();
        QCOMPARE(control<QLabel>(card.get(), "computers-empty")->text(),
                 QString("No computers to show yet."));
        // Refresh asks again and draws the answer in place of the last.
        s.rig.service().refusals.clear();
        // The refusals are cleared along with the new reply because the fake checks them first; in
        // the failing row the reply alone would not be reached.
        s.rig.service().replies["GET /computers"] = {
            {"computers", QJsonArray{QJsonObject{{"device_id", "d1"}}}}};
        control<QToolButton>(card.get(), "computers-refresh")->click();
        settle(s.rig.clock);
        // Both checks are needed: a card that added the new row but kept the old notice would pass
        // the second alone.
        QVERIFY(!card->findChild<QWidget*>("computers-empty"));
        QVERIFY(card->findChild<QWidget*>("computer-d1"));
    }
};

// Makes main() with a QApplication and runs the slots, each "_data" slot feeding the test of the
// same name. The moc include below belongs to the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestAccount)
#include "test_account.moc"
