/*
 * Checks cloud sign-in at three depths. A table of raised failures goes straight through
 * SupabaseAuthPort::mapFailure, the real AuthClient and port talk to a local HTTP stub, and
 * AppState runs over a fake port and a fake seat client on virtual time. Failures are turned into
 * short strings first, so one expected column can cover several exception types. The stub, client
 * and port are made anew before each test and each data row, while the AppState tests build a
 * CloudRig of their own and script its fakes, mostly before the step under test.
 */
#include "app_state/app_state.h"
#include "auth/supabase_auth_port.h"
#include "support/app_rig.h"
#include "support/fake_cloud.h"
#include "support/http_stub.h"
#include "support/wait.h"
#include "worker/cloud_records.h"
#include "worker/seat_client.h"
#include "worker/seat_error.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Lets an exception_ptr travel through a test data column and QFETCH. It stands at global scope,
// as the macro specialises a Qt template, and ahead of its first use in addColumn.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {
// The port's failure in its text form, or "passed on" for a failure it does not recognise.
QString mappedText(std::exception_ptr failure, bool verifying) {
    // An exception_ptr can't be looked into directly, so the mapped failure is thrown again and
    // sorted by the type that catches it.
    const std::exception_ptr mapped = SupabaseAuthPort::mapFailure(failure, verifying);
    try {
        std::rethrow_exception(mapped);
    } catch (const AuthFailure& e) {
        return e.text();
    } catch (...) {
        // Two exception_ptrs are equal when they refer to the same exception object, so "passed
        // on" means the very failure that went in came back, not a new one with the same words.
        return mapped == failure ? QStringLiteral("passed on") : QStringLiteral("replaced");
    }
}

// What a call raised: an AuthFailure or an auth-service error in short, or "ok".
template <class T> QString outcome(QCoro::Task<T> task) {
    // The types caught here are the ones the tests expect to tell apart. An exception of another
    // type leaves this function uncaught.
    try {
        awaitTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const AuthFailure& e) {
        return e.text();
    } catch (const AuthApiError& e) {
        // All three parts are filled in at one go, so a percent sign in the service's message is
        // not taken for a placeholder. A missing code leaves its place empty, as in "api
        // 400||Expired".
        return QStringLiteral("api %1|%2|%3").arg(e.status(), e.code(), e.message());
    } catch (const AuthRetryableFetchError&) {
        return QStringLiteral("retryable");
    } catch (const TextError& e) {
        return e.text();
    }
}

// Text that does not parse gives an empty object and no error, so a literal passed in here has to
// be well-formed.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// The shared rig with the cloud collaborators given.
struct CloudRig : Rig {
    // Held here as well as in the rig, so a test can script the fakes and read their recorded
    // calls after the app has been given them.
    std::shared_ptr<FakeAuthPort> port = std::make_shared<FakeAuthPort>();
    // Takes the clock of the base Rig, which is constructed before this member; the fake's answers
    // therefore keep the same virtual time as the app.
    std::shared_ptr<FakeSeatClient> cloudSeats = std::make_shared<FakeSeatClient>(clock);

    // With false the fakes still exist but are not handed to the rig, which is how a build with no
    // cloud is set up. The hand-over has to come before the test calls started().
    explicit CloudRig(bool withCloud = true) {
        // The id is a number on purpose: the app is expected to give it back as the text "7".
        cloudSeats->answers["list_memberships"] = json(R"({"memberships":[{"campus_id":7}]})");
        cloudSeats->answers["list"] = json(R"({"connections":[{"id":"sc-1"},{"id":"sc-2"}]})");
        if (withCloud) {
            auth = port;
            seats = cloudSeats;
        }
    }
};
} // namespace

// Members are destroyed from the last to the first, so the port and the client go before the stub
// they talk to.
class TestAuth : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpStub> stub;
    // Shared with the port, and used directly by the tests that look at the client's own errors
    // and events.
    std::shared_ptr<AuthClient> client;
    std::unique_ptr<SupabaseAuthPort> port;
    // What the client reports as secret, in the order reported.
    QStringList secrets;

    // Makes the client and a port over it as a pair, because a port keeps the client it was built
    // with. The stub must already exist, since its address is read here. A test calls this again
    // to get a shorter request limit.
    void makeClient(milliseconds limit = AuthClient::requestLimit) {
        client = std::make_shared<AuthClient>(
            stub->url().toString(), "anon-key-1",
            [this](const QString& secret) { secrets << secret; }, SystemClock::instance(), limit);
        port = std::make_unique<SupabaseAuthPort>(client);
    }
    // Has the stub answer a code check with a full session, whose two tokens and address the tests
    // look for later.
    void answerVerify() {
        stub->onJson("POST /auth/v1/verify",
                     R"({"access_token":"at-123456","refresh_token":"rt-654321",)"
                     R"("expires_in":3600,"user":{"email":"pat@grace.example"}})");
    }

private slots:
    // Qt Test runs this before each test function and each row of its data, so no row sees the
    // replies, requests or secrets of the one before. The stub comes first because makeClient
    // reads its address.
    void init() {
        stub = std::make_unique<HttpStub>();
        secrets.clear();
        makeClient();
    }

    // The rows fix an order of precedence: a rate limit first, then a bad code if one is being
    // verified, then a lost connection, then "other". Several rows repeat a failure with the flag
    // turned round to show that it decides.
    void failureMapping_data() {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<bool>("verifying");
        QTest::addColumn<QString>("expected");

        const QString offline = "AuthFailure(AuthFailureKind.offline)";
        const QString badCode = "AuthFailure(AuthFailureKind.badCode)";
        const QString other = "AuthFailure(AuthFailureKind.other)";
        const QString waitMinute = "AuthFailure(AuthFailureKind.resendWait, 60 s)";
        // The status is text, so a failure that never got one can be given as an empty string.
        auto api = [](const char* message, const char* status, const char* code) {
            return std::make_exception_ptr(AuthApiError(message, status, code));
        };
        auto row = [](const char* name, std::exception_ptr failure, bool verifying,
                      const QString& expected) {
            QTest::newRow(name) << failure << verifying << expected;
        };
        // The 37 is read out of this sentence and becomes the wait; the rows after it cover
        // sentences with no usable number.
        const char* waitText = "For security purposes, you can only request this after 37 seconds.";
        row("429 with seconds", api(waitText, "429", "over_email_send_rate_limit"), false,
            "AuthFailure(AuthFailureKind.resendWait, 37 s)");
        // Without a number in the message the wait falls back to 60 s.
        row("429 without a number", api("Too many requests", "429", ""), false, waitMinute);
        const QString waitHour = "AuthFailure(AuthFailureKind.resendWait, 3600 s)";
        // The number is the largest a 32-bit int holds; the wait is cut to 3600 s.
        row("a huge wait is held to an hour",
            api("only request this after 2147483647 seconds", "429", ""), false, waitHour);
        // Too many digits for a 64-bit integer. It must end at the cap, not at the 60 s used when
        // no number is found.
        row("a wait past any number", api("after 99999999999999999999999 seconds", "429", ""),
            false, waitHour);
        // Zero is a number that was found, so it stays 0 s and does not become 60.
        row("a wait of none", api("after 0 seconds", "429", ""), false,
            "AuthFailure(AuthFailureKind.resendWait, 0 s)");
        // Neither the status nor the empty message speaks of a limit here; the code alone is
        // enough.
        row("rate limit code", api("", "400", "over_request_rate_limit"), false, waitMinute);
        // Here the phrase alone marks the limit, in whatever case it is written, and with no
        // number the wait is 60 s.
        row("only request this after", api("You can ONLY request this after a while", "400", ""),
            false, waitMinute);
        // The phrase is recognised, but "5 Seconds" with a capital does not count as a number of
        // seconds, so the result is 60 and not 5.
        row("the word is case-sensitive", api("only request this after 5 Seconds", "400", ""),
            false, waitMinute);
        // All the signs of a bad code are there too, yet status 429 is looked at first, so the
        // user is told to wait.
        row("rate limit wins while verifying", api("Token has expired", "429", "otp_expired"), true,
            waitMinute);
        // While a code is being sent there is none to be wrong, so the same failure is "other"
        // here and badCode in the next row.
        row("otp_expired while sending", api("", "400", "otp_expired"), false, other);
        row("otp_expired while verifying", api("", "400", "otp_expired"), true, badCode);
        row("expired while verifying", api("Token has Expired or is invalid", "400", ""), true,
            badCode);
        row("invalid while sending", api("Invalid email", "400", ""), false, other);
        row("403 while sending", api("", "403", ""), false, other);
        row("403 while verifying", api("", "403", ""), true, badCode);
        row("connection in capitals", api("CONNECTION reset by peer", "500", ""), false, offline);
        // The text holds "invalid" as well as "connection", and the bad code is tested for first.
        row("bad code wins over connection", api("invalid connection", "400", ""), true, badCode);
        row("status 0", api("", "0", ""), true, offline);
        row("failed host lookup", api("Failed host lookup: 'x'", "", ""), false, offline);
        row("anything else", api("Database error saving new user", "500", "unexpected_failure"),
            false, other);
        // These three are exception types of their own, with no status or code to read, and the
        // type alone makes them offline.
        row("retryable fetch", std::make_exception_ptr(AuthRetryableFetchError("HTTP 503")), true,
            offline);
        row("socket failure", std::make_exception_ptr(TransportError("Connection refused")), false,
            offline);
        row("time-out", std::make_exception_ptr(TimeoutError("no reply within 30 s")), true,
            offline);
        // A type the mapping does not know must come back as the same object, so that its own
        // words are kept.
        row("other errors pass", std::make_exception_ptr(TextError("out of memory")), false,
            "passed on");
    }

    void failureMapping() {
        QFETCH(std::exception_ptr, failure);
        QFETCH(bool, verifying);
        QFETCH(QString, expected);
        QCOMPARE(mappedText(failure, verifying), expected);
    }

    // One pass through the real port: send, verify, sign out, then dispose. The requests are
    // compared at the end, byte for byte, from what the stub recorded.
    void codeFlowRequestsAndSession() {
        stub->onJson("POST /auth/v1/otp", "{}");
        answerVerify();
        stub->on("POST /auth/v1/logout", {204, "", ""});
        int changes = 0;
        // A second subscription would make each change count twice, which the counts of 1 and 2
        // below would show.
        awaitTask(port->init());
        awaitTask(port->init()); // subscribes once
        port->setChangeListener([&changes] { ++changes; });

        // The spaces round the address and the code must be gone from the request bodies compared
        // below.
        awaitTask(port->sendEmailOtp("  pat@grace.example "));
        // Asking for a code does not create a session; verifying it does.
        QVERIFY(!port->isSignedIn());
        awaitTask(port->verifyEmailOtp(" pat@grace.example", " 123456 "));
        QVERIFY(port->isSignedIn());
        QCOMPARE(port->email(), QString("pat@grace.example"));
        QCOMPARE(port->accessToken(), QString("at-123456"));
        // Both tokens are reported, the access token first, so that each can be hidden from logs
        // and reports.
        QCOMPARE(secrets, QStringList({"at-123456", "rt-654321"}));
        QTRY_COMPARE(changes, 1); // from the event loop
        awaitTask(port->signOut());
        QVERIFY(!port->isSignedIn());
        QCOMPARE(port->accessToken(), std::nullopt);
        QTRY_COMPARE(changes, 2);

        const auto& requests = stub->requests();
        // Just the three calls to the service: neither init made a request.
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].path, QByteArray("/auth/v1/otp"));
        QCOMPARE(requests[0].body,
                 QByteArray(R"({"email":"pat@grace.example","create_user":true})"));
        QCOMPARE(requests[1].body,
                 QByteArray(R"({"type":"email","email":"pat@grace.example","token":"123456"})"));
        QCOMPARE(requests[2].path, QByteArray("/auth/v1/logout"));
        // Only this session is to be ended. The request carries the token of that session, so it
        // has to be built before the session is dropped.
        QCOMPARE(requests[2].query, QByteArray("scope=local"));
        QCOMPARE(requests[2].headers.value("authorization"), QByteArray("Bearer at-123456"));
        for (const auto& request : requests)
            QCOMPARE(request.headers.value("apikey"), QByteArray("anon-key-1"));
        // There was no session yet when the code was asked for, so there was no token to send.
        QVERIFY(!requests[0].headers.contains("authorization"));

        // After dispose the port can still verify a code, but the listener set above hears nothing
        // of it.
        port->dispose();
        stub->onJson("POST /auth/v1/otp", "{}");
        answerVerify();
        awaitTask(port->verifyEmailOtp("pat@grace.example", "123456"));
        QCOMPARE(changes, 2); // no longer subscribed
    }

    // The service words its refusals in several shapes. Each row gives one and the status, code
    // and message that should be read from it.
    void readsRefusals_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The named error_code is preferred to the number in "code".
        QTest::newRow("msg and error_code")
            << 429
            << QByteArray(R"({"code":429,"error_code":"over_email_send_rate_limit","msg":"Wait"})")
            << "api 429|over_email_send_rate_limit|Wait";
        // With no error_code the number is used, as text, and "message" stands in for "msg".
        QTest::newRow("numeric code alone")
            << 422 << QByteArray(R"({"code":422,"message":"No"})") << "api 422|422|No";
        // "error" gives way to the description and is not taken for a code, so the middle part
        // stays empty.
        QTest::newRow("error_description before error")
            << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Expired"})")
            << "api 400||Expired";
        QTest::newRow("error alone")
            << 401 << QByteArray(R"({"error":"Invalid API key"})") << "api 401||Invalid API key";
        // A body that can't be parsed still leaves the status to report, with code and message
        // empty.
        QTest::newRow("not json") << 500 << QByteArray("<html>") << "api 500||";
        QTest::newRow("gateway") << 503 << QByteArray("") << "retryable";
        // A success status without tokens is a failure too: there is nothing to sign in with.
        QTest::newRow("no session in the answer")
            << 200 << QByteArray(R"({"user":{}})") << "the auth service sent no session";
    }

    void readsRefusals() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        stub->on("POST /auth/v1/verify", {status, body});
        QCOMPARE(outcome(client->verifyOtp("pat@grace.example", "123456")), expected);
        // Holds for each row, the one with status 200 included.
        QVERIFY(!client->currentSession());
    }

    // A service that stays silent and one that can't be reached both come out as offline. The
    // refusal between them shows that a service that does answer is not mistaken for that.
    void unreachableServiceIsOffline() {
        HttpStub::Reply hang;
        hang.hang = true;
        stub->on("POST /auth/v1/otp", hang);
        // The short limit keeps the wait for the silent reply to 300 ms. It needs a new client,
        // and with it a new port.
        makeClient(300ms);
        QCOMPARE(outcome(port->sendEmailOtp("pat@grace.example")),
                 QString("AuthFailure(AuthFailureKind.offline)"));

        stub->on("POST /auth/v1/verify",
                 {403, R"({"error_code":"otp_expired","msg":"Token has expired or is invalid"})"});
        QCOMPARE(outcome(port->verifyEmailOtp("pat@grace.example", "1")),
                 QString("AuthFailure(AuthFailureKind.badCode)"));

        // The address is read before the stub goes, as it is the stub that knows it.
        const QUrl closed = stub->url();
        stub.reset(); // nothing listens there now
        client = std::make_shared<AuthClient>(closed.toString(), "k", [](const QString&) {});
        QCOMPARE(outcome(SupabaseAuthPort(client).sendEmailOtp("pat@grace.example")),
                 QString("AuthFailure(AuthFailureKind.offline)"));
    }

    // A 401 means that the session no longer exists at the service, which is what signing out was
    // meant to reach, so it counts as done. A 500 is raised to the caller.
    void signOutEndsTheSessionHereWhateverTheServiceSays_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("done") << 204 << "ok";
        QTest::newRow("session already gone") << 401 << "ok";
        QTest::newRow("service failure") << 500 << "api 500||boom";
    }

    void signOutEndsTheSessionHereWhateverTheServiceSays() {
        QFETCH(int, status);
        QFETCH(QString, expected);
        answerVerify();
        stub->on("POST /auth/v1/logout", {status, status == 500 ? R"({"msg":"boom"})" : ""});
        awaitTask(client->verifyOtp("pat@grace.example", "123456"));
        // Set up after the sign-in, so the one event counted is the signing out.
        QSignalSpy events(client.get(), &AuthClient::authStateChanged);
        QCOMPARE(outcome(client->signOut()), expected);
        QVERIFY(!client->currentSession());
        QCOMPARE(events.count(), 1);
        QCOMPARE(events[0][0].value<AuthEvent>(), AuthEvent::signedOut);
    }

    // The application state's side of signing in, on virtual time.

    void verifyKeepsOnlyTheDigitsAndClearsTheMessage() {
        // The message planted below stands for an earlier failure, and the verified code has to
        // clear both its text and its details.
        CloudRig rig;
        AppState& app = rig.started();
        app.say("Couldn't send a code", QString("details"));
        awaitTask(app.sendSignInCode("  pat@grace.example "));
        // The space, hyphen and comma are dropped, so "12 34-5,6" reaches the port as 123456.
        awaitTask(app.verifySignInCode(" pat@grace.example ", "12 34-5,6"));
        // The first recorded call is the "init" made at start-up, so it is skipped.
        QCOMPARE(rig.port->calls.mid(1),
                 QStringList({"send pat@grace.example", "verify pat@grace.example 123456"}));
        QCOMPARE(app.message(), std::nullopt);
        QCOMPARE(app.messageDetails(), std::nullopt);
        QVERIFY(app.signedIn());
        QCOMPARE(app.authEmail(), QString("pat@grace.example"));
    }

    void startSignsOutASessionFromBefore() {
        CloudRig rig;
        // Signed in before the app starts, as if a session had been left from an earlier run.
        rig.port->signIn("pat@grace.example");
        AppState& app = rig.started();
        QCOMPARE(rig.port->calls, QStringList({"init", "signOut"}));
        QVERIFY(!app.signedIn());
        QVERIFY(app.status()); // and start-up went on

        // When init fails no sign-out is tried, and start-up still gets as far as having a status.
        CloudRig failing;
        failing.port->initFails = true;
        failing.port->signIn("pat@grace.example");
        QVERIFY(failing.started().status());
        QCOMPARE(failing.port->calls, QStringList({"init"}));
    }

    // The port's change event drives both halves: signing in makes the app fetch the two lists
    // with the new token, and signing out empties them.
    void signingInLoadsTheAccountAndSigningOutClearsIt() {
        CloudRig rig;
        AppState& app = rig.started();
        QSignalSpy changes(&app, &AppState::changed);
        rig.port->signIn("pat@grace.example", "tok-9");
        rig.clock.settle();
        QCOMPARE(rig.cloudSeats->calls, QStringList({"list_memberships tok-9", "list tok-9"}));
        QCOMPARE(app.memberships().size(), 1);
        QCOMPARE(app.memberships()[0].campusId(), QString("7"));
        QCOMPARE(app.seatConnections()->size(), 2);
        // A lower bound, so the app may signal more often without breaking the test.
        QVERIFY(changes.count() >= 3);

        // The call runs on virtual time, so it is started here and settle() carries it to its end.
        auto signOut = app.signOut();
        rig.clock.settle();
        QCOMPARE(app.message(), QString("Signed out"));
        QVERIFY(!app.signedIn());
        QVERIFY(app.memberships().isEmpty());
        // Not an empty list but no list at all, unlike the memberships above.
        QCOMPARE(app.seatConnections(), std::nullopt);
        QVERIFY(!app.busy());
    }

    void signOutFailuresAreSaidOrSwallowed() {
        CloudRig rig;
        AppState& app = rig.started();
        rig.port->signIn("pat@grace.example");
        // Stays set for the whole test, so the quiet sign-out further down fails as well.
        rig.port->signOutFails = true;
        auto loud = app.signOut();
        rig.clock.settle();
        QCOMPARE(app.message(), QString("Lost contact with Tessil — trying again…"));
        QVERIFY(!app.busy());

        // A marker: the quiet sign-out must leave it standing although it fails, while still
        // signalling one change.
        app.say("Something else");
        QSignalSpy changes(&app, &AppState::changed);
        auto quiet = app.signOutQuietly();
        rig.clock.settle();
        QCOMPARE(app.message(), QString("Something else"));
        QCOMPARE(changes.count(), 1);
    }

    void loadFailureIsSaidAndKeepsTheList() {
        CloudRig rig;
        AppState& app = rig.started();
        rig.port->signIn("pat@grace.example");
        rig.clock.settle();
        // Set once the first load has succeeded, so there is a list of one that the failed reload
        // could lose.
        rig.cloudSeats->failure = SeatError("Sign in again.", 401, "auth_required");
        auto load = app.loadMemberships();
        rig.clock.settle();
        QCOMPARE(app.message(), QString("Sign in again."));
        QCOMPARE(app.memberships().size(), 1);
    }

    void personalRevokeIsSaidAndLoadsTheListAgain() {
        CloudRig rig;
        AppState& app = rig.started();
        // Without a session the call gives false, asks the service nothing and says nothing.
        QCOMPARE(settled(rig.clock, app.revokeSeatConnection("sc-1")), false);
        QVERIFY(rig.cloudSeats->calls.isEmpty());
        QVERIFY(!app.message());

        rig.port->signIn("pat@grace.example");
        rig.clock.settle();
        // Drops the two loads made by signing in, so the comparison sees just the revoke and the
        // reload after it.
        rig.cloudSeats->calls.clear();
        // One entry fewer than before, so a size of 1 later proves that the list was fetched again
        // and not kept.
        rig.cloudSeats->answers["list"] = json(R"({"connections":[{"id":"sc-2"}]})");
        QVERIFY(settled(rig.clock, app.revokeSeatConnection("sc-1")));
        QCOMPARE(rig.cloudSeats->calls,
                 QStringList({R"(revoke tok-1 {"connection_id":"sc-1"})", "list tok-1"}));
        QCOMPARE(app.message(), QString("Connection revoked"));
        QCOMPARE(app.seatConnections()->size(), 1);

        // A refused revoke gives false, shows the service's words, leaves the list of one alone
        // and must not leave the app busy.
        rig.cloudSeats->failure = SeatError("No such connection.", 404, "not_found");
        QVERIFY(!settled(rig.clock, app.revokeSeatConnection("sc-9")));
        QCOMPARE(app.message(), QString("No such connection."));
        QCOMPARE(app.seatConnections()->size(), 1);
        QVERIFY(!app.busy());
    }

    void answerForAnEndedSessionIsDropped() {
        CloudRig rig;
        AppState& app = rig.started();
        // The clock stops at 0.5 s for the sign-out and then at 1.5 s, past the 1 s at which the
        // first answer was due. That answer must not bring back data of the ended session.
        rig.cloudSeats->delay = 1s;
        rig.port->signIn("pat@grace.example");
        rig.clock.advance(500ms);
        rig.port->signOut(); // before the lists arrive
        rig.clock.advance(1s);
        QVERIFY(app.memberships().isEmpty());
        QCOMPARE(app.seatConnections(), std::nullopt);
    }

    // Each call must cope with having no port and no seat client: sending a code raises a text,
    // the others end without a message.
    void withoutCloudNothingIsOffered() {
        CloudRig rig(false);
        AppState& app = rig.started();
        QVERIFY(!app.signedIn());
        QCOMPARE(app.authEmail(), std::nullopt);
        QCOMPARE(outcome(app.sendSignInCode("pat@grace.example")),
                 QString("this build has no cloud sign-in"));
        QSignalSpy changes(&app, &AppState::changed);
        auto quiet = app.signOutQuietly();
        // Counted before the clock is settled, so the signal has to come during the call itself.
        QCOMPARE(changes.count(), 1);
        auto load = app.loadSeatConnections();
        rig.clock.settle();
        QCOMPARE(app.seatConnections(), std::nullopt);
        QCOMPARE(settled(rig.clock, app.revokeSeatConnection("sc-1")), false);
        QVERIFY(!app.message());
    }
};

QTEST_GUILESS_MAIN(TestAuth)
#include "test_auth.moc"
