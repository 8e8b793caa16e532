/*
 * Drives the add-your-AI dialog, its sign-in-only variant and the QR code card through their steps
 * with Qt Test, and compares the visible texts, the enabled buttons and the calls that reach the
 * fakes. Most tests build a DialogRig, set replies, refusals or failures on its fakes, open the
 * dialog and then act through control names such as "add-otp". Time is virtual: a click settles
 * the clock, and countdowns and polls move only when a test advances it, so replies have to be in
 * place before the step that uses them. Slots ending in _data supply the rows for the slot of the
 * same name.
 */
#include "app_state/app_state.h"
#include "platform/app_log.h"
#include "support/app_rig.h"
#include "support/fake_cloud.h"
#include "support/find.h"
#include "views/add_ai_dialog.h"
#include "views/connect_ai_card.h"
#include "views/qr_code.h"
#include "worker/add_ai_result.h"
#include "worker/cloud_records.h"

#include <QDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using Step = AddAiDialog::Step;
using Texts = QMap<QString, QString>; // control → the text it shows
// QFETCH and addColumn carry values through QVariant, so Step has to be a registered metatype. The
// macro specializes a Qt template and therefore has to stand at global scope, outside the
// anonymous namespace.
Q_DECLARE_METATYPE(Step)

namespace {
// Text that does not parse gives an empty object rather than an error. Several tests read an empty
// object as "no refusal" or "no answer", so a typo in a literal silently changes what its row
// tests.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

const QString address = "pat@grace.example";
// The value after "c=" is the code the tests expect to see again in the recorded "connect" and
// "join_request" calls, so changing it here means changing those expectations too.
const QString connectLink = "https://account.tessil.example/connect?c=ABCDE12345";
const QString newLink = "https://mcp.tessil.example/u/9";
// Besides being the expected text, this marks the bad-code row in verifyFailure, which compares
// its error with it to decide whether a new code should be on offer.
const QString badCode =
    "That code didn't work. Check it against the newest email — each new code replaces the last.";
const QString offline = "Can't reach Tessil right now. Check the internet and try again.";

// The add-your-AI dialog over a window, on virtual time, with the service and cloud in memory.
struct DialogRig {
    // Declared before the other members because members are initialized in order and the seat
    // client is built from rig.clock.
    Rig rig;
    std::shared_ptr<FakeAuthPort> port = std::make_shared<FakeAuthPort>();
    std::shared_ptr<FakeSeatClient> seats = std::make_shared<FakeSeatClient>(rig.clock);
    // Held by pointer so that a test can destroy the window, and the dialog with it, while the
    // dialog's task is still running.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Set when the dialog's task has ended: the connection it gave, if any.
    std::shared_ptr<std::optional<std::optional<AiConnection>>> outcome =
        std::make_shared<std::optional<std::optional<AiConnection>>>();

    // The defaults set here make the whole path succeed: a connect link with a code in it, then a
    // connection whose settings address is newLink. A test overrides just the reply it is about.
    DialogRig() {
        rig.auth = port;
        rig.seats = seats;
        rig.started();
        rig.service().replies["POST /connect/code"] = QJsonObject{{"connect_url", connectLink}};
        seats->answers["connect"] = QJsonObject{
            {"connection",
             QJsonObject{{"id", "sc-9"}, {"name", "My AI"}, {"settings_ui_url", newLink}}}};
        window->show();
    }
    // The order matters. Destroying the window ends an open dialog, processing events and settling
    // the clock let its task finish while the app and the fakes still exist, and the last call
    // carries out pending deleteLater requests, which processEvents leaves alone when no event
    // loop is running.
    ~DialogRig() {
        window.reset(); // a dialog still open goes with it, and its task ends
        QCoreApplication::processEvents();
        rig.clock.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts the dialog's task and returns once nothing more is due at the current virtual time.
    // With signedIn the session is always for the constant address, whatever email is passed to
    // the dialog.
    void open(bool signedIn = false, const QString& email = address) {
        if (signedIn)
            port->signIn(address);
        // The lambda captures nothing and takes everything as parameters, because a coroutine
        // copies its parameters into its frame, while captures would die with the closure when
        // open() returns. The shared outcome pointer is copied the same way, so the task can still
        // write its result later.
        auto run = [](QWidget* parent, AppState& app, QString email,
                      decltype(outcome) outcome) -> QCoro::Task<> {
            *outcome = co_await showAddAiDialog(parent, app, email);
        };
        run(window.get(), *rig.app, email, outcome);
        rig.clock.settle();
    }
    void toCodeStep() {
        open();
        click("add-send-code");
    }

    QDialog* dialog() const { return openDialog("add-ai-dialog"); }
    // Needs an open dialog, since the pointer is not checked. After a close, use closed(),
    // result() or shown(), which cope with its absence.
    Step step() const { return dialog()->findChild<AddAiDialog*>()->step(); }
    template <class T = QWidget> T* find(const QString& id) { return control<T>(dialog(), id); }
    // False both when the control is missing or hidden and when the dialog itself is gone, so a
    // check that something is not shown also passes on a closed dialog.
    bool shown(const QString& id) {
        const QWidget* widget = dialog() ? dialog()->findChild<QWidget*>(id) : nullptr;
        return widget && widget->isVisible();
    }
    // Looks for a label first and falls back to a button, so one table of expected texts can name
    // both kinds of control.
    QString text(const QString& id) {
        if (auto* label = dialog()->findChild<QLabel*>(id))
            return label->text();
        return find<QAbstractButton>(id)->text();
    }
    bool enabled(const QString& id) { return find(id)->isEnabled(); }
    void click(const QString& id) {
        // QPushButton::click() does nothing on a disabled button, so a click made too early shows
        // up later as a missing call or an unchanged step, not as an error here.
        find<QPushButton>(id)->click();
        rig.clock.settle();
    }
    // The connection the dialog gave, once it has closed.
    std::optional<AiConnection> result() const { return outcome->value_or(std::nullopt); }
    // Asks for both halves, the finished task and the vanished dialog, because either could happen
    // without the other.
    bool closed() const { return outcome->has_value() && !dialog(); }
    // Counts recorded calls by how they begin. The arguments follow the name in the same string,
    // so "join_status" matches whatever token and request id come after it.
    int count(const QString& prefix) const {
        return int(std::count_if(seats->calls.begin(), seats->calls.end(),
                                 [&](const QString& c) { return c.startsWith(prefix); }));
    }
};

// Notes whether someone was signed in when the dialog went out of sight.
struct HideWatch : QObject {
    HideWatch(QWidget* dialog, std::function<bool()> signedIn) : signedIn(std::move(signedIn)) {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // Keeps the first Hide and ignores later ones, so a repeated hide during teardown can't
        // overwrite the state that was noted.
        if (event->type() == QEvent::Hide && !signedInWhenHidden)
            signedInWhenHidden = signedIn();
        // False lets the event go on to the dialog, so watching doesn't change how it closes.
        return false;
    }
    std::function<bool()> signedIn;
    std::optional<bool> signedInWhenHidden;
};

// Turns a row's word into the exception a fake should throw. A word not listed, such as the empty
// string of the "sent" row, gives a null pointer, which stands for no failure. The wait is used by
// "resendWait" alone.
std::exception_ptr authFailure(const QString& kind, std::optional<int> wait = std::nullopt) {
    if (kind == "resendWait")
        return std::make_exception_ptr(AuthFailure(AuthFailureKind::resendWait, wait));
    if (kind == "offline")
        return std::make_exception_ptr(AuthFailure(AuthFailureKind::offline));
    if (kind == "badCode")
        return std::make_exception_ptr(AuthFailure(AuthFailureKind::badCode));
    if (kind == "other")
        return std::make_exception_ptr(AuthFailure(AuthFailureKind::other));
    // Deliberately not an AuthFailure, so the rows using it check that the dialog also handles an
    // exception type outside its own sign-in errors.
    if (kind == "unknown")
        return std::make_exception_ptr(TextError("socket closed"));
    return {};
}
} // namespace

// Each test makes its own rig or clock, so tests share no dialog state and can run in any order or
// alone.
class TestAddAiDialog : public QObject {
    Q_OBJECT
private slots:
    // A "resendWait" failure counts as success of a kind: a code is already on its way, so the
    // dialog still goes to the code step, with a wait line instead of the usual note. The other
    // failures stay on the email step.
    void sendingTheCode_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<std::optional<int>>("wait");
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        const QString sendFailed =
            "We couldn't send the code. Check the email address and try again.";
        QTest::newRow("sent") << "" << std::optional<int>() << Step::code << "add-note"
                              << "We sent a code to pat@grace.example. Use the newest email — "
                                 "each new code replaces the last.";
        QTest::newRow("wait 37 s")
            << "resendWait" << std::optional<int>(37) << Step::code << "add-wait"
            << "We just sent you a code. Use that one — you can ask for a "
               "new one in 37 s.";
        // The wait is capped at an hour: 2147483647 seconds from the service must read as 3600 s.
        QTest::newRow("wait past an hour")
            << "resendWait" << std::optional<int>(2147483647) << Step::code << "add-wait"
            << "We just sent you a code. Use that one — you can ask for a new one in 3600 s.";
        // With no number from the service the dialog falls back to 60 s, the same wait as after a
        // code that was sent normally.
        QTest::newRow("wait, no seconds")
            << "resendWait" << std::optional<int>() << Step::code << "add-wait"
            << "We just sent you a code. Use that one — you can ask for a new one in 60 s.";
        QTest::newRow("offline") << "offline" << std::optional<int>() << Step::email << "add-error"
                                 << offline;
        QTest::newRow("refused") << "other" << std::optional<int>() << Step::email << "add-error"
                                 << sendFailed;
        QTest::newRow("unknown error")
            << "unknown" << std::optional<int>() << Step::email << "add-error" << sendFailed;
    }

    void sendingTheCode() {
        QFETCH(QString, failure);
        QFETCH(std::optional<int>, wait);
        QFETCH(Step, step);
        QFETCH(QString, line);
        QFETCH(QString, text);
        DialogRig s;
        s.port->sendFails = authFailure(failure, wait);
        // The blanks around the address are part of the test: the recorded call must hold the
        // trimmed address.
        s.open(false, "  pat@grace.example ");
        s.click("add-send-code");
        QCOMPARE(s.port->calls.last(), QString("send pat@grace.example"));
        QCOMPARE(s.step(), step);
        QVERIFY(s.shown(line));
        QCOMPARE(s.text(line), text);
        QVERIFY(!s.find<QPushButton>("add-ai-cancel")->isHidden());
        if (step == Step::code)
            QCOMPARE(s.dialog()->focusWidget(), s.find("add-otp"));
        else
            QVERIFY(s.enabled("add-send-code")); // tried again at once
    }

    // Follows one countdown across both steps. It belongs to the dialog and not to a button, so
    // going back to change the email must not offer a way round the wait.
    void sendButtonAndCountdown() {
        DialogRig s;
        // Has a dot where the @ should be, so the send button has to stay off until the address is
        // replaced.
        s.open(false, "pat.grace.example");
        QVERIFY(!s.enabled("add-send-code"));
        s.find<QLineEdit>("add-email")->setText(address);
        QVERIFY(s.enabled("add-send-code"));
        s.click("add-send-code");
        // The wait starts at 60 s when the code is sent, so after 18 s the button reads 42 s.
        // Going back to the email step takes no virtual time, and the send button there shows the
        // same 42 s.
        s.rig.clock.advance(18s);
        QCOMPARE(s.text("add-resend"), QString("Resend in 42s"));
        QVERIFY(!s.enabled("add-resend"));
        QVERIFY(!s.shown("add-wait")); // the note stands in its place

        s.click("add-change-email");
        QCOMPARE(s.step(), Step::email);
        QCOMPARE(s.text("add-send-code"), QString("Send code (42s)"));
        QVERIFY(!s.enabled("add-send-code"));
        // Goes 10 s beyond the 42 s left, so the label must drop its counter at zero and not run
        // on below it.
        s.rig.clock.advance(52s);
        QCOMPARE(s.text("add-send-code"), QString("Send code"));
        QVERIFY(s.enabled("add-send-code"));
        s.click("add-send-code");
        QCOMPARE(s.port->calls.filter("send ").size(), 2);
    }

    // What decides is how the digits arrive. One edit that brings in a whole code of 6 to 10
    // digits is verified without a click, while typing the sixth digit by hand only turns the
    // button on, since a longer code may still be coming.
    void enteringTheCode_data() {
        QTest::addColumn<QStringList>("changes"); // each one edit of the field
        QTest::addColumn<bool>("verifiedAtOnce");
        QTest::addColumn<bool>("signInEnabled");
        QTest::newRow("typed digit by digit")
            << QStringList{"1", "2", "3", "4", "5", "6"} << false << true;
        QTest::newRow("5 digits") << QStringList{"1", "2", "3", "4", "5"} << false << false;
        QTest::newRow("pasted 6") << QStringList{"123456"} << true << false;
        QTest::newRow("pasted with a blank and a dash") << QStringList{"12 3-456"} << true << false;
        QTest::newRow("pasted 10") << QStringList{"1234567890"} << true << false;
        QTest::newRow("pasted 11") << QStringList{"12345678901"} << false << false;
        // The last edit adds six digits to the two already there, and the code sent is the whole
        // field, 12345678, not just the part that was filled in.
        QTest::newRow("typed 2, then 6 filled in")
            << QStringList{"1", "2", "345678"} << true << false;
    }

    void enteringTheCode() {
        QFETCH(QStringList, changes);
        QFETCH(bool, verifiedAtOnce);
        QFETCH(bool, signInEnabled);
        DialogRig s;
        s.toCodeStep();
        // Each insert() is a single change of the field, which is how the test tells a paste from
        // typing. Using setText with the full code would lose that difference.
        for (const QString& change : changes)
            s.find<QLineEdit>("add-otp")->insert(change);
        s.rig.clock.settle();
        // Builds the expected code the way the dialog should clean it: "12 3-456" becomes 123456,
        // both in the field and in the verify call.
        const QString digits = changes.join("").remove(' ').remove('-');
        const QString verify = "verify pat@grace.example " + digits;
        QCOMPARE(s.port->calls.contains(verify), verifiedAtOnce);
        // These rows run on to the end, because the rig's default replies let the link be made as
        // soon as the code is accepted. The signInEnabled column is not checked for them.
        if (verifiedAtOnce) {
            QVERIFY(s.closed()); // signed in, link made, signed out
            QCOMPARE(s.result()->settingsUiUrl(), newLink);
            QCOMPARE(s.port->calls.last(), QString("signOut"));
            return;
        }
        // For 11 digits this also shows that nothing is cut off: the field keeps all of them and
        // the button stays off, rather than a shortened code being sent.
        QCOMPARE(s.find<QLineEdit>("add-otp")->text(), digits);
        QCOMPARE(s.enabled("add-verify"), signInEnabled);
        if (signInEnabled) {
            s.click("add-verify");
            QVERIFY(s.port->calls.contains(verify));
        }
    }

    void verifyFailure_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error");
        const QString didntWork = "Sign-in didn't work. Try again, or send yourself a new code.";
        QTest::newRow("bad code") << "badCode" << badCode;
        QTest::newRow("offline") << "offline" << offline;
        QTest::newRow("refused") << "other" << didntWork;
        QTest::newRow("unknown error") << "unknown" << didntWork;
    }

    void verifyFailure() {
        QFETCH(QString, failure);
        QFETCH(QString, error);
        DialogRig s;
        s.port->verifyFails = authFailure(failure);
        s.toCodeStep();
        s.find<QLineEdit>("add-otp")->insert("123456");
        s.rig.clock.settle();
        QCOMPARE(s.step(), Step::code);
        QCOMPARE(s.text("add-error"), error);
        // A new code is offered for a wrong code alone. When the service can't be reached or
        // refuses for another reason, the code in hand may still be good.
        QCOMPARE(s.shown("add-new-code"), error == badCode);
        if (error != badCode)
            return;
        // Still the full 60 s, because settling the clock runs what is due without moving time on
        // since the code was sent.
        QCOMPARE(s.text("add-new-code"), QString("Send me a new code (60s)"));
        QVERIFY(!s.enabled("add-new-code"));
        s.rig.clock.advance(60s);
        s.click("add-new-code");
        QCOMPARE(s.port->calls.filter("send ").size(), 2);
        QVERIFY(s.find<QLineEdit>("add-otp")->text().isEmpty());
        QVERIFY(!s.shown("add-error"));
    }

    // Each row pairs one reply of the service with the step and texts it must lead to. An empty
    // refusal means the call succeeds with the row's answer. The keys of texts are control names,
    // and each of them must also be visible.
    void makingTheLink_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QJsonObject>("refusal"); // of "connect"; none: its answer
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<Step>("step");
        QTest::addColumn<Texts>("texts");
        const QJsonObject made{{"connection", QJsonObject{{"settings_ui_url", newLink}}}};
        const QString failed = "We couldn't make your link just now. Try again.";
        const QString cantLink =
            "This computer couldn't make a link just now. Try again in a moment.";
        // The church name arrives with blanks around it and must be trimmed before it goes into a
        // sentence or a button.
        QTest::newRow("no seat at Grace")
            << connectLink << json(R"({"error":"no_seat","church":" Grace "})") << made
            << Step::notOnTeam
            << Texts{{"add-not-on-team",
                      "You're signed in as pat@grace.example, but you're not on Grace's team yet. "
                      "Ask to join: the owner and admins get an email to approve you, and your "
                      "link appears here."},
                     {"add-ask-join", "Ask to join Grace"},
                     {"add-different-email", "Use a different email"}};
        // A name made of blanks counts as no name, so the wording falls back to "this church"
        // instead of leaving a gap.
        QTest::newRow("no seat, blank church")
            << connectLink << json(R"({"error":"no_seat","church":"  "})") << made
            << Step::notOnTeam
            << Texts{{"add-ask-join", "Ask to join this church"},
                     {"add-not-on-team",
                      "You're signed in as pat@grace.example, but you're not on this church's "
                      "team yet. Ask to join: the owner and admins get an email to approve you, "
                      "and your link appears here."}};
        // A request left over from earlier skips the asking step. Its id, jr-1, is the one the
        // later status checks must carry.
        QTest::newRow("no seat, a request waiting")
            << connectLink
            << json(R"({"error":"no_seat","church":"Grace","pending_request":"jr-1"})") << made
            << Step::waiting
            << Texts{{"add-waiting", "Waiting for Grace's owner or an admin to approve you."},
                     {"add-signed-in", "You're signed in as pat@grace.example."},
                     {"add-cancel-request", "Cancel my request"}};
        // Here the person can't ask to join and has to be invited, so the way on is to copy the
        // email and try again once invited.
        QTest::newRow("invitation needed")
            << connectLink << json(R"({"error":"membership_required","church":"Grace"})") << made
            << Step::notOnTeam
            << Texts{{"add-not-on-team",
                      "You're signed in as pat@grace.example, but you're not on this church's "
                      "team yet. Ask the owner or an admin to invite you."},
                     {"add-no-owner",
                      "If nobody runs your church's account yet, the person who will can start "
                      "one at account.tessil.example/signup, then invite you."},
                     {"add-copy-email", "Copy my email"},
                     {"add-retry", "I've been invited — try again"}};
        // The one row that ends signed out. No code has been sent from this dialog yet, so the
        // send button carries no countdown.
        QTest::newRow("sign-in ran out")
            << connectLink << json(R"({"error":"auth_required"})") << made << Step::email
            << Texts{{"add-error", "Your sign-in ran out. Sign in again."},
                     {"add-send-code", "Send code"}};
        QTest::newRow("another refusal")
            << connectLink << json(R"({"error":"rate_limited","message":"Slow down"})") << made
            << Step::failed
            << Texts{{"add-error", failed},
                     {"add-retry", "Try again"},
                     {"add-signed-in", "You're signed in as pat@grace.example."}};
        QTest::newRow("answer without a connection")
            << connectLink << QJsonObject() << QJsonObject() << Step::failed
            << Texts{{"add-error", offline}};
        // Without a "c" value in the link there is nothing to connect with. The dialog must stop
        // with its own message, even though the row's seat answer would have succeeded.
        QTest::newRow("connect link without a code")
            << "https://account.tessil.example/connect" << QJsonObject() << made << Step::failed
            << Texts{{"add-error", cantLink}};
    }

    void makingTheLink() {
        QFETCH(QString, link);
        QFETCH(QJsonObject, refusal);
        QFETCH(QJsonObject, answer);
        QFETCH(Step, step);
        QFETCH(Texts, texts);
        DialogRig s;
        s.rig.service().replies["POST /connect/code"] = QJsonObject{{"connect_url", link}};
        if (!refusal.isEmpty())
            s.seats->refusals["connect"] = {refusal};
        s.seats->answers["connect"] = answer;
        s.open(true);
        QCOMPARE(s.step(), step);
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            QVERIFY2(s.shown(it.key()), qPrintable(it.key()));
            QCOMPARE(s.text(it.key()), it.value());
        }
        QCOMPARE(s.port->isSignedIn(), step != Step::email);
        QVERIFY(s.enabled("add-ai-cancel"));
        // Goes one poll further for the waiting row, to show that the request id from the refusal,
        // and not one from a join request made here, is what gets checked.
        if (step == Step::waiting) {
            s.seats->answers["join_status"] = json(R"({"status":"pending"})");
            s.rig.clock.advance(5s);
            QCOMPARE(s.seats->calls.filter("join_status").last(),
                     QString(R"(join_status tok-1 {"request_id":"jr-1"})"));
        }
    }

    void linkMadeAtOnceWhenSignedIn() {
        DialogRig s;
        s.open(true);
        QVERIFY(s.closed());
        QCOMPARE(s.result()->settingsUiUrl(), newLink);
        // The first matching call is dropped by mid(1). What follows must be exactly one connect
        // with the code taken from the link, then one fresh list.
        QCOMPARE(s.seats->calls.filter(QRegularExpression("^(connect|list) ")).mid(1),
                 QStringList({R"(connect tok-1 {"code":"ABCDE12345"})", "list tok-1"}));
        QVERIFY(s.port->isSignedIn()); // the account card's session ends by its own rules
        // The connect code works like a password for as long as it is valid, so the log has to
        // blank it out even inside a whole link.
        QVERIFY(
            !AppLog::instance().redact("connecting with " + connectLink).contains("ABCDE12345"));
    }

    // Step::working serves as a marker in this table: the test reads it as "closed with the link"
    // and never compares it with the dialog's step.
    void askingToJoin_data() {
        QTest::addColumn<QJsonObject>("answer"); // of "join_request"; none: refused
        QTest::addColumn<Step>("step");          // none: the dialog closed with the link
        QTest::addColumn<QString>("error");
        QTest::newRow("on the team already")
            << json(R"({"status":"member"})") << Step::working << QString();
        QTest::newRow("approved") << json(R"({"status":"approved"})") << Step::working << QString();
        QTest::newRow("waiting") << json(R"({"request_id":"jr-4","status":"pending"})")
                                 << Step::waiting << QString();
        QTest::newRow("refused") << QJsonObject() << Step::notOnTeam
                                 << "We couldn't send your request just now. Try again.";
    }

    void askingToJoin() {
        QFETCH(QJsonObject, answer);
        QFETCH(Step, step);
        QFETCH(QString, error);
        DialogRig s;
        // One refusal is enough: the first connect lands on the asking step, and the connect that
        // follows an approval gets the rig's default answer and so makes the link.
        s.seats->refusals["connect"] = {json(R"({"error":"no_seat"})")};
        if (answer.isEmpty())
            s.seats->refusals["join_request"] = {json(R"({"error":"boom"})")};
        s.seats->answers["join_request"] = answer;
        s.open(true);
        QCOMPARE(s.text("add-ask-join"), QString("Ask to join this church"));
        s.click("add-ask-join");
        QCOMPARE(s.seats->calls.filter("join_request").last(),
                 QString(R"(join_request tok-1 {"code":"ABCDE12345"})"));
        if (step == Step::working) {
            QVERIFY(s.closed());
            QCOMPARE(s.result()->settingsUiUrl(), newLink);
            return;
        }
        QCOMPARE(s.step(), step);
        QCOMPARE(s.shown("add-error"), !error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(s.text("add-error"), error);
        if (step == Step::waiting)
            QCOMPARE(s.text("add-waiting"),
                     QString("Waiting for the church's owner or an admin to approve you."));
    }

    // Checks the polling rhythm and its end: a check every 5 s, a failed one skipped over, and an
    // approval that leads straight to the link without another click.
    void approvalByPoll() {
        DialogRig s;
        s.seats->refusals["connect"] = {json(R"({"error":"no_seat","church":"Grace"})")};
        s.seats->answers["join_request"] = json(R"({"request_id":"jr-4","status":"pending"})");
        s.seats->answers["join_status"] = json(R"({"status":"pending"})");
        s.open(true);
        s.click("add-ask-join");
        QCOMPARE(s.step(), Step::waiting);
        // Stops one millisecond short of 5 s to show that no check is made early. The next
        // millisecond then brings exactly one.
        s.rig.clock.advance(4999ms);
        QCOMPARE(s.count("join_status"), 0);
        s.rig.clock.advance(1ms);
        QCOMPARE(s.count("join_status"), 1);
        s.seats->failure = SeatError("down", 500); // a failed check is tried on the next round
        s.rig.clock.advance(5s);
        QCOMPARE(s.count("join_status"), 2);
        QCOMPARE(s.step(), Step::waiting);
        s.seats->failure.reset();
        // Approval makes the dialog connect again. The single refusal set above is already used
        // up, so this time the link is made.
        s.seats->answers["join_status"] = json(R"({"request_id":"jr-4","status":"approved"})");
        s.rig.clock.advance(5s);
        QVERIFY(s.closed());
        QCOMPARE(s.result()->settingsUiUrl(), newLink);
    }

    void requestAnswered_data() {
        QTest::addColumn<QString>("how"); // "poll" or "cancel"
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("turned down")
            << "poll" << json(R"({"status":"denied","message":"Ask Pastor Sam first."})")
            << "Ask Pastor Sam first.";
        // A denial without a message leaves the line empty, while a cancel without one gets a
        // standard sentence. The service's own message wins in both cases.
        QTest::newRow("turned down without a word")
            << "poll" << json(R"({"status":"denied"})") << "";
        QTest::newRow("canceled") << "cancel" << json(R"({"status":"cancelled"})")
                                  << "You canceled this request. You can ask again any time.";
        QTest::newRow("canceled, with a note")
            << "cancel" << json(R"({"status":"cancelled","message":"Request withdrawn."})")
            << "Request withdrawn.";
    }

    void requestAnswered() {
        QFETCH(QString, how);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, text);
        DialogRig s;
        s.seats->refusals["connect"] = {
            json(R"({"error":"no_seat","church":"Grace","pending_request":"jr-1"})")};
        s.open(true);
        if (how == "poll") {
            s.seats->answers["join_status"] = answer;
            // One poll period, so the first check after the waiting step appears brings the row's
            // answer.
            s.rig.clock.advance(5s);
        } else {
            s.seats->answers["join_cancel"] = answer;
            s.click("add-cancel-request");
            QCOMPARE(s.seats->calls.filter("join_cancel").last(),
                     QString(R"(join_cancel tok-1 {"request_id":"jr-1"})"));
        }
        QCOMPARE(s.step(), Step::answered);
        QCOMPARE(s.text("add-join-answer"), text);
        QVERIFY(s.shown("add-ask-again"));
        QVERIFY(s.shown("add-different-email"));
        const int polls = s.count("join_status");
        // Long enough for four more checks at one every 5 s, so a timer left running would be
        // caught.
        s.rig.clock.advance(20s);
        QCOMPARE(s.count("join_status"), polls); // no more checks once answered
    }

    // A cancel that did not get through leaves the request waiting, and says so.
    void cancelFailed() {
        DialogRig s;
        s.seats->refusals["connect"] = {
            json(R"({"error":"no_seat","church":"Grace","pending_request":"jr-1"})")};
        s.open(true);
        s.seats->failure = SeatError("down", 500);
        s.click("add-cancel-request");
        // Cleared so that the next status check goes through. The error line must then outlast a
        // check that merely says "pending".
        s.seats->failure.reset();
        QCOMPARE(s.count("join_cancel"), 1);
        QCOMPARE(s.step(), Step::waiting);
        QVERIFY(s.shown("add-waiting"));
        QVERIFY(s.shown("add-cancel-request"));
        QVERIFY(s.enabled("add-cancel-request"));
        QCOMPARE(s.text("add-error"), "We couldn't cancel your request just now. Try again.");
        const int polls = s.count("join_status");
        s.seats->answers["join_status"] = json(R"({"status":"pending"})");
        s.rig.clock.advance(5s);
        QCOMPARE(s.count("join_status"), polls + 1); // still checked for an answer
        QVERIFY(s.shown("add-error"));
    }

    void differentEmail() {
        DialogRig s;
        s.toCodeStep();
        s.seats->refusals["connect"] = {json(R"({"error":"no_seat"})")};
        // Signs in through the code field, so the session is the dialog's own. That is why
        // switching to another email has to end it, which the test checks below.
        s.find<QLineEdit>("add-otp")->insert("123456");
        s.rig.clock.settle();
        QCOMPARE(s.step(), Step::notOnTeam);
        s.click("add-different-email");
        QCOMPARE(s.step(), Step::email);
        QVERIFY(!s.port->isSignedIn());
        QVERIFY(s.enabled("add-send-code")); // the countdown is over with the old address
        QVERIFY(s.find<QLineEdit>("add-otp")->text().isEmpty());
    }

    // Closing signs out whom the dialog signed in; a session that was there before (the
    // account card's) is not the dialog's to end.
    void closing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("midway"); // while the link is being made
        QTest::addColumn<bool>("ownSignIn");
        // Gives eight rows, four ways of closing for each kind of session. The row added after the
        // loop closes the window while a connect call is still under way.
        for (const bool own : {true, false})
            for (const char* how : {"Cancel", "Escape", "close button", "window gone"})
                QTest::addRow("%s, %s", how, own ? "signed in here" : "signed in before")
                    << QString(how) << false << own;
        QTest::newRow("window gone while making the link") << "window gone" << true << true;
    }

    void closing() {
        QFETCH(QString, how);
        QFETCH(bool, midway);
        QFETCH(bool, ownSignIn);
        DialogRig s;
        // Two entries, because the dialog is opened twice: the second opening at the end must find
        // the waiting request as well.
        s.seats->refusals["connect"] = {
            json(R"({"error":"no_seat","church":"Grace","pending_request":"jr-1"})"),
            json(R"({"error":"no_seat","church":"Grace","pending_request":"jr-1"})")};
        if (midway)
            s.seats->delay = 1s;
        if (ownSignIn) {
            s.toCodeStep();
            s.find<QLineEdit>("add-otp")->insert("123456");
            s.rig.clock.settle();
        } else {
            s.open(true);
        }
        QCOMPARE(s.step(), midway ? Step::working : Step::waiting);
        QCOMPARE(s.find<QPushButton>("add-ai-cancel")->isEnabled(), !midway);
        HideWatch watch(s.dialog(), [&] { return s.port->isSignedIn(); });
        if (how == "Cancel")
            s.click("add-ai-cancel");
        else if (how == "Escape")
            QTest::keyClick(s.dialog()->focusWidget() ? s.dialog()->focusWidget() : s.dialog(),
                            Qt::Key_Escape);
        else if (how == "close button")
            s.dialog()->close();
        else
            s.window.reset();
        QCoreApplication::processEvents();
        // Covers the delayed connect answer and two poll periods, so a late reply or a leftover
        // timer would show in the checks below.
        s.rig.clock.advance(10s);
        QVERIFY(s.outcome->has_value());
        QCOMPARE(s.result(), std::nullopt);
        QVERIFY(!s.dialog());
        QCOMPARE(s.port->isSignedIn(), !ownSignIn);
        // Compares the session at the moment the dialog went out of sight, since signing out
        // afterwards could let another view see the old session for a moment. The rows that
        // destroy the window are left out of this check.
        if (how != "window gone")
            QCOMPARE(watch.signedInWhenHidden, !ownSignIn); // signed out before it closed
        QCOMPARE(s.count("join_cancel"), 0);                // the request stays for next time
        QCOMPARE(s.count("join_status"), 0);

        // Opened again, the waiting request is found at once.
        s.window = std::make_unique<QWidget>();
        s.window->show();
        s.seats->delay = 0ms;
        s.open(true);
        QCOMPARE(s.step(), Step::waiting);
    }

    // The account card's sign-in: the same code flow, closed as soon as the code is good, and
    // the session stays for the card.
    void signInAlone() {
        DialogRig s;
        auto signedIn = std::make_shared<std::optional<bool>>();
        // Like DialogRig::open(), this passes everything as parameters so that it lives in the
        // coroutine's frame. The rig's own helpers look for "add-ai-dialog" and can't find this
        // dialog, which is why the controls are fetched directly.
        auto run = [](QWidget* parent, AppState& app,
                      std::shared_ptr<std::optional<bool>> signedIn) -> QCoro::Task<> {
            *signedIn = co_await showSignInDialog(parent, app, address);
        };
        run(s.window.get(), *s.rig.app, signedIn);
        s.rig.clock.settle();
        QDialog* dialog = openDialog("sign-in-dialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Sign in"));
        control<QPushButton>(dialog, "add-send-code")->click();
        s.rig.clock.settle();
        control<QLineEdit>(dialog, "add-otp")->insert("123456");
        s.rig.clock.settle();
        QCoreApplication::processEvents();
        QVERIFY(!openDialog("sign-in-dialog"));
        QCOMPARE(*signedIn, std::optional(true));
        QVERIFY(s.port->isSignedIn());
        QCOMPARE(s.count("connect"), 0); // no link is made by signing in
    }

    // Works on AppState without the dialog. A join request refused as expired must fetch a new
    // connect link and be sent again by itself, and the fresh code must be kept for later
    // requests.
    void askAgainAfterExpiredCode() {
        DialogRig s;
        s.port->signIn(address);
        s.seats->refusals["connect"] = {json(R"({"error":"no_seat"})")};
        AppState& app = *s.rig.app;
        QVERIFY(std::holds_alternative<AddAiNotOnTeam>(settled(s.rig.clock, app.connectMyAi())));
        // Changed after connectMyAi() has already taken the first code, so ABCDE12345 is the one
        // that expires and FRESH67890 is what the retry finds.
        s.rig.service().replies["POST /connect/code"] =
            QJsonObject{{"connect_url", "https://account.tessil.example/connect?c=FRESH67890"}};
        s.seats->refusals["join_request"] = {json(R"({"error":"expired"})")};
        s.seats->answers["join_request"] = json(R"({"request_id":"jr-2","status":"pending"})");
        QCOMPARE(settled(s.rig.clock, app.askToJoin())->requestId(), QString("jr-2"));
        settled(s.rig.clock, app.askToJoin());
        // Two calls to askToJoin() make three requests: the expired code, its retry with the fresh
        // one, and the second call, which starts with the fresh code and doesn't go back to the
        // old one.
        QCOMPARE(s.seats->calls.filter("join_request"),
                 QStringList({R"(join_request tok-1 {"code":"ABCDE12345"})",
                              R"(join_request tok-1 {"code":"FRESH67890"})",
                              R"(join_request tok-1 {"code":"FRESH67890"})"}));
    }

    // The link is moved to the preview base only if the setting is exactly "1", the base is a bare
    // https origin and the link is on the account site. In each other row the link must come back
    // unchanged.
    void accountLink_data() {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");
        const QString link = "https://account.tessil.example/connect?c=AB12";
        QTest::newRow("not a preview") << ""
                                       << "https://preview.example" << link << link;
        // Blanks around the base are trimmed, and only the origin is swapped: the path and the
        // code, /connect?c=AB12, stay as they were.
        QTest::newRow("preview") << "1"
                                 << " https://preview.example " << link
                                 << "https://preview.example/connect?c=AB12";
        QTest::newRow("preview, not exactly 1") << "true"
                                                << "https://preview.example" << link << link;
        QTest::newRow("base with a trailing slash") << "1"
                                                    << "https://preview.example/" << link << link;
        QTest::newRow("base with a path") << "1"
                                          << "https://preview.example/x" << link << link;
        QTest::newRow("plain http base") << "1"
                                         << "http://preview.example" << link << link;
        // The host begins with the account site's name but is a longer, different one, so
        // comparing just the start of the link would wrongly accept it.
        QTest::newRow("another site's link") << "1"
                                             << "https://preview.example"
                                             << "https://account.tessil.example.evil/c"
                                             << "https://account.tessil.example.evil/c";
    }

    void accountLink() {
        QFETCH(QString, preview);
        QFETCH(QString, base);
        QFETCH(QString, link);
        QFETCH(QString, expected);
        Rig rig;
        rig.environment.insert("VQTESSIL_PREVIEW", preview);
        rig.environment.insert("VQTESSIL_ACCOUNT_BASE", base);
        QCOMPARE(rig.build().accountLink(link), expected);
    }

    // Follows a visible card through a first code, a refresh that fails, a new code on request,
    // and hiding. The source takes 1 s per answer, so the state while waiting can be checked as
    // well.
    void codeView() {
        FakeClock clock;
        // Handed out in order, one per answer: a code, a failure, then c=2. The last entry should
        // stay unused, since the test expects three requests in all.
        QList<std::optional<QString>> links{connectLink, std::nullopt,
                                            "https://account.tessil.example/connect?c=2",
                                            "https://account.tessil.example/connect?c=3"};
        int asked = 0;
        int used = 0;
        auto source = [&]() -> QCoro::Task<std::optional<QString>> {
            ++asked;
            auto wait = clock.sleep(1s);
            co_await std::move(wait);
            co_return links.takeFirst();
        };
        QWidget window;
        auto* card = new ConnectAiCard(
            clock, source, [&] { ++used; }, true, ConnectAiCard::refreshPeriod, "new-connection",
            &window);
        window.show();
        auto shown = [&](const char* id) { return card->findChild<QWidget*>(id)->isVisible(); };
        QCOMPARE(asked, 1);
        QVERIFY(!shown("connect-ai-qr"));
        clock.advance(1s);
        QVERIFY(shown("connect-ai-qr"));
        QCOMPARE(card->findChild<QrCodeView*>("connect-ai-qr")->text(), connectLink);
        QCOMPARE(card->findChild<QWidget*>("connect-ai-qr")->accessibleName(),
                 QString("QR code to add your AI"));

        // The period runs from the moment of asking, not from the code's arrival. One second has
        // gone already, so the second request comes after refreshPeriod - 1 s more.
        clock.advance(ConnectAiCard::refreshPeriod -
                      1s); // asked again; the old code stays meanwhile
        QCOMPARE(asked, 2);
        QVERIFY(shown("connect-ai-qr"));
        clock.advance(1s);
        QVERIFY(shown("connect-ai-offline"));
        QVERIFY(!shown("connect-ai-qr"));
        card->findChild<QPushButton*>("connect-ai-new")->click();
        clock.advance(1s);
        QCOMPARE(card->findChild<QrCodeView*>("connect-ai-qr")->text(),
                 QString("https://account.tessil.example/connect?c=2"));

        card->findChild<QPushButton*>("new-connection")->click();
        QCOMPARE(used, 1);
        window.hide(); // off screen: no asking
        clock.advance(2 * ConnectAiCard::refreshPeriod);
        QCOMPARE(asked, 3);
        // Deleted by hand, before the window would do it, so that the next line can check that the
        // card leaves no sleep waiting on the clock.
        delete card;
        QCOMPARE(clock.pending(), 0);
    }

    // Made hidden, the view keeps its code until it is shown; an old one is replaced first.
    void codeViewShownLate() {
        FakeClock clock;
        int asked = 0;
        auto source = [&]() -> QCoro::Task<std::optional<QString>> {
            // The number is taken before the wait and put into the link, so the text on show tells
            // which request it came from.
            const int n = ++asked;
            auto wait = clock.sleep(1s);
            co_await std::move(wait);
            co_return QString("https://account.tessil.example/connect?c=%1").arg(n);
        };
        QWidget window;
        auto* card = new ConnectAiCard(clock, source, {}, true, ConnectAiCard::refreshPeriod,
                                       "new-connection", &window);
        auto* code = card->findChild<QrCodeView*>("connect-ai-qr");
        clock.advance(1s);
        QCOMPARE(code->text(), QString("https://account.tessil.example/connect?c=1"));
        // Brings the time since asking to refreshPeriod - 1 s, one second short of the code's age
        // limit, so showing the card must not ask again.
        clock.advance(ConnectAiCard::refreshPeriod - 2s);
        window.show(); // a code not yet at its age is shown as it is
        QCOMPARE(asked, 1);
        QVERIFY(code->isVisible());
        window.hide();
        // The period cancels out: 1 s, then refreshPeriod - 2 s, then this step add up to 627 s
        // since the first request, however long the period is. While hidden, the card lets that
        // time pass without asking.
        clock.advance(627s - ConnectAiCard::refreshPeriod + 1s);
        QCOMPARE(asked, 1);
        window.show();
        QCOMPARE(asked, 2);
        QVERIFY(!code->isVisible()); // the old code is not shown while the new one comes
        QVERIFY(card->findChild<QProgressBar*>()->isVisible());
        clock.advance(1s);
        QVERIFY(code->isVisible());
        QCOMPARE(code->text(), QString("https://account.tessil.example/connect?c=2"));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The include
// after it brings in the moc code for the Q_OBJECT class, which has to be compiled here because
// the class is declared in a .cpp file.
QTEST_MAIN(TestAddAiDialog)
#include "test_add_ai_dialog.moc"
