/*
 * Tests the seat client at two levels. Most cases give it canned replies from an in-process HTTP
 * stub and compare the parsed result, the failure text or the exact request sent. The last two run
 * the whole app state against a separate cloud process, with real sign-in codes, tokens and
 * sign-out. Stub and client are rebuilt before each case, while the cloud process and the accounts
 * made in it last for the whole run. The cloud prints its URL on standard output and its one-time
 * codes on standard error, so both are read from the process.
 */
#include "app_state/app_state.h"
#include "auth/auth_port.h"
#include "auth/supabase_config.h"
#include "platform/app_log.h"
#include "support/app_rig.h"
#include "support/http_stub.h"
#include "support/wait.h"
#include "worker/seat_client.h"
#include "worker/seat_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// QJsonObject keeps its keys sorted, so expected texts list them alphabetically: a body sent as
// error, church comes back as church, error.
QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What a call gave: "ok" and the answer, "seat {status} {error} | {message} | {body}", or the
// text of another failure.
QString outcome(QCoro::Task<QJsonObject> task) {
    try {
        return "ok " + compact(awaitTask(std::move(task)));
    } catch (const SeatError& e) {
        // The status is filled in first. The three texts then go in together through one arg call,
        // so a percent sign inside a message or body is not taken for a placeholder.
        return QStringLiteral("seat %1 %2 | %3 | %4")
            .arg(e.status())
            .arg(e.error(), e.message(), compact(e.body()));
    } catch (const TextError& e) {
        return e.text();
    }
}

// The error code of the SeatError a call raised, or "no error".
template <class T> QString seatErrorOf(QCoro::Task<T> task) {
    return raisedBy<SeatError>(
        std::move(task), [](const SeatError& e) { return e.error(); }, "no error");
}

// The text of the TextError a call raised, or "no failure" when it ended normally.
template <class T> QString failureOf(QCoro::Task<T> task) {
    return raisedBy<TextError>(
        std::move(task), [](const TextError& e) { return e.text(); }, "no failure");
}

// Notes when a started call ends, without running an event loop of its own.
struct Tracked {
    // Set on success and on a TextError alike; failure tells the two apart.
    bool done = false;
    QString failure;
};
// A QCoro task starts running at once and carries on when the returned task is dropped, so the
// caller need not await it. The task is held in the coroutine's own frame, but tracked is a
// reference and must outlive the call. The answer itself is discarded.
QCoro::Task<> track(QCoro::Task<QJsonObject> task, Tracked& tracked) {
    try {
        co_await std::move(task);
    } catch (const TextError& e) {
        tracked.failure = e.text();
    }
    // Reached after the catch as well. Another type of exception would skip it, and a test waiting
    // for done would then time out.
    tracked.done = true;
}

// The shared rig with the cloud collaborators given, on real time like the stand-in cloud.
struct CloudRig : Rig {
    // Fills the rig's fields in the constructor, so they are in place before a test calls build().
    explicit CloudRig(const CloudSetup& cloud) {
        time = &SystemClock::instance();
        auth = cloud.auth;
        seats = cloud.seats;
    }
};

// Given to the cloud process on its command line and to the client through its environment, so
// both sides hold the same key. The log test also expects it to be redacted.
const QString anonKey = QStringLiteral("stand-in-anon-key");
const QString adminKey = QStringLiteral("stand-in-admin-key");
} // namespace

// Qt Test runs the private slots in the order they are declared: initTestCase once at the start,
// init before each test and each data row, cleanupTestCase at the end. A slot ending in _data
// supplies the rows for the test of the same name.
class TestSeatClient : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpStub> stub;
    // Bound to the URL of the current stub, so the two are replaced together in init.
    std::unique_ptr<HttpSeatClient> client;

    // The stand-in cloud, started once for the whole run.
    QProcess cloud;
    // Held without a trailing slash; paths appended to it begin with one.
    QString cloudUrl;
    // Standard error read so far and not yet searched successfully. It is kept between polls
    // because a line may arrive in pieces.
    QByteArray cloudErrors;

    // Built from an empty environment, so settings on the machine running the tests have no
    // influence. The extra slash on the URL means the client must also cope with an address that
    // ends in one.
    QProcessEnvironment cloudEnvironment() const {
        QProcessEnvironment environment;
        environment.insert("TESSIL_CLOUD_URL", cloudUrl + "/");
        environment.insert("TESSIL_CLOUD_ANON_KEY", anonKey);
        return environment;
    }

    // The last one-time code the stand-in "e-mailed" to the address.
    QString codeFor(const QString& address) {
        // The address is escaped so that its dots match only dots.
        const QRegularExpression line("one-time code for " + QRegularExpression::escape(address) +
                                      ": (\\d{6})");
        QString code;
        // Polls for up to five seconds while events are processed, which lets the process output
        // arrive. Each poll searches the whole buffer again, and the loop runs through to the last
        // match, so the newest of several codes wins.
        const bool found = QTest::qWaitFor(
            [&] {
                cloudErrors += cloud.readAllStandardError();
                QRegularExpressionMatchIterator it =
                    line.globalMatch(QString::fromUtf8(cloudErrors));
                while (it.hasNext())
                    code = it.next().captured(1);
                return !code.isEmpty();
            },
            5000);
        // Drops codes already seen, so a later call for the same address waits for a new one.
        // Codes for other addresses still in the buffer are lost too, so fetch each code before
        // asking for the next.
        cloudErrors.clear();
        return found ? code : QString();
    }

    // What the owner or an admin does on the account website.
    QJsonObject admin(const QString& path, const QJsonObject& body) {
        // The reply is a child of this local manager and cannot outlive the function.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(cloudUrl + path));
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("X-Admin-Key", adminKey.toUtf8());
        QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(5000);
        reply->deleteLater();
        // deleteLater acts only once control is back in an event loop, so the reply can still be
        // read here. An answer that is not a JSON object gives an empty object.
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    // Signs in through the app as a user would and returns the access token for direct seat calls.
    // The code is entered with a separator, 123456 as "123 - 456", so the app has to accept it in
    // that form.
    QString signIn(AppState& app, const QString& address) {
        awaitTask(app.sendSignInCode(address));
        const QString code = codeFor(address);
        awaitTask(app.verifySignInCode(address, code.left(3) + " - " + code.mid(3)));
        return *app.auth()->accessToken();
    }

private slots:
    void initTestCase() {
        cloud.start(STAND_IN_CLOUD, {"--anon-key", anonKey, "--admin-key", adminKey});
        QVERIFY(cloud.waitForStarted(5000));
        // Waits on standard output, the default read channel. The first line there is the URL,
        // which must be known before any test builds an environment from it.
        QVERIFY(cloud.waitForReadyRead(5000));
        cloudUrl = QString::fromUtf8(cloud.readLine()).trimmed();
        QVERIFY(cloudUrl.startsWith("http://127.0.0.1:"));
    }

    // Waits after the kill so that the process has ended before its QProcess object is destroyed.
    void cleanupTestCase() {
        cloud.kill();
        cloud.waitForFinished(5000);
    }

    // A new stub starts with no recorded requests and no replies, so request counts and canned
    // answers do not carry over from one row to the next.
    void init() {
        stub = std::make_unique<HttpStub>();
        client = std::make_unique<HttpSeatClient>(stub->url().toString() + "/functions/v1/mcp",
                                                  "anon-key-1");
    }

    void readsAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QByteArray json = "application/json";
        // Without a message the error code stands in for it, hence no_seat twice.
        QTest::newRow("no_seat without a message")
            << 403 << json << QByteArray(R"({"error":"no_seat","church":"Grace"})")
            << R"(seat 403 no_seat | no_seat | {"church":"Grace","error":"no_seat"})";
        // An empty error body is read as an empty object, and the code and message fall back to
        // fixed defaults.
        QTest::newRow("500 with an empty body")
            << 500 << json << QByteArray() << "seat 500 error | Seat request failed | {}";
        QTest::newRow("message and error")
            << 410 << json << QByteArray(R"({"error":"expired","message":"Code ran out."})")
            << R"(seat 410 expired | Code ran out. | {"error":"expired","message":"Code ran out."})";
        QTest::newRow("message alone") << 400 << json << QByteArray(R"({"message":"No."})")
                                       << R"(seat 400 error | No. | {"message":"No."})";
        // A numeric error is turned into text, so 42 serves as both code and message, while the
        // body keeps the number.
        QTest::newRow("error a number")
            << 409 << json << QByteArray(R"({"error":42})") << R"(seat 409 42 | 42 | {"error":42})";
        // A body that is not JSON raises a plain text failure instead of a SeatError, so the HTTP
        // status has to appear in the text.
        QTest::newRow("gateway page")
            << 502 << QByteArray("text/html") << QByteArray("<h1>Bad gateway</h1>")
            << "the cloud account sent an unreadable answer (HTTP 502)";
        QTest::newRow("200 empty") << 200 << json << QByteArray() << "ok {}";
        // Valid JSON is not enough: the answer must be an object. An empty body, as in the row
        // above, still counts as an empty object.
        QTest::newRow("200 array") << 200 << json << QByteArray("[]")
                                   << "the cloud account sent an unreadable answer (HTTP 200)";
        // Byte E9 is é in ISO-8859-1 but is not valid UTF-8 on its own, so this row passes only if
        // the declared charset is used for decoding.
        QTest::newRow("declared charset")
            << 200 << QByteArray("application/json; charset=ISO-8859-1")
            << QByteArray("{\"church\":\"Caf\xe9\"}")
            << QString::fromUtf8("ok {\"church\":\"Café\"}");
    }

    void readsAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        stub->on("POST /functions/v1/mcp/seat/list", {status, body, contentType});
        QCOMPARE(outcome(client->call("list", "tok-1")), expected);
    }

    void everyActionSendsItsBodyAndHeaders() {
        // These two actions get an answer with their record in it, since connect fails when the
        // record is absent. The actions in the loop below manage with an empty object.
        stub->onJson("POST /functions/v1/mcp/seat/claim_campus", R"({"membership":{}})");
        stub->onJson("POST /functions/v1/mcp/seat/connect", R"({"connection":{}})");
        for (const char* action :
             {"list", "list_memberships", "revoke", "join_request", "join_status", "join_cancel"})
            stub->onJson("POST /functions/v1/mcp/seat/" + QByteArray(action), "{}");
        awaitTask(client->listConnections("tok-1"));
        awaitTask(client->listMemberships("tok-1"));
        awaitTask(client->claimCampus("tok-1", "vqc_abcd"));
        awaitTask(client->revokeConnection("tok-1", "sc-1"));
        awaitTask(client->connect("tok-1", "ABCDE"));
        awaitTask(client->joinRequest("tok-1", "ABCDE"));
        awaitTask(client->joinStatus("tok-1", "jr-1"));
        awaitTask(client->joinCancel("tok-1", "jr-1"));

        // Listed in the order of the calls above, because the loop compares by index.
        const QList<QPair<QByteArray, QByteArray>> expected{
            {"list", "{}"},
            {"list_memberships", "{}"},
            {"claim_campus", R"({"code":"vqc_abcd"})"},
            {"revoke", R"({"connection_id":"sc-1"})"},
            {"connect", R"({"code":"ABCDE"})"},
            {"join_request", R"({"code":"ABCDE"})"},
            {"join_status", R"({"request_id":"jr-1"})"},
            {"join_cancel", R"({"request_id":"jr-1"})"}};
        const auto& requests = stub->requests();
        // QCOMPARE leaves the test on a mismatch, so the loop cannot index past the shorter list.
        // It also catches a call that sent more than one request.
        QCOMPARE(requests.size(), expected.size());
        for (qsizetype i = 0; i < requests.size(); ++i) {
            QCOMPARE(requests[i].method, QByteArray("POST"));
            QCOMPARE(requests[i].path, "/functions/v1/mcp/seat/" + expected[i].first);
            QCOMPARE(requests[i].body, expected[i].second);
            QCOMPARE(requests[i].headers.value("authorization"), QByteArray("Bearer tok-1"));
            QCOMPARE(requests[i].headers.value("content-type"), QByteArray("application/json"));
            QCOMPARE(requests[i].headers.value("apikey"), QByteArray("anon-key-1"));
        }
    }

    void readsTheRecordsOfEachAction() {
        // Three entries, one of them a string: the expected count of 2 shows that entries which
        // are not objects are skipped.
        stub->onJson("POST /functions/v1/mcp/seat/list",
                     R"({"connections":[{"id":"sc-1"},"not a record",{"id":"sc-2"}]})");
        stub->onJson("POST /functions/v1/mcp/seat/list_memberships", "{}");
        // Covers loose typing: the numeric id 12 becomes "12", the absent slug becomes nullopt,
        // and the text "yes" does not count as an active seat.
        stub->onJson("POST /functions/v1/mcp/seat/claim_campus",
                     R"({"membership":{"campus_id":12,"campus_name":"Grace","role":"owner",)"
                     R"("seat_active":"yes"}})");
        stub->onJson("POST /functions/v1/mcp/seat/join_request",
                     R"({"request_id":7,"status":"pending","church":"Grace"})");
        // An empty body reads as an empty object, so the call gets through parsing and then fails
        // for want of a "connection".
        stub->onJson("POST /functions/v1/mcp/seat/connect", "");

        QCOMPARE(awaitTask(client->listConnections("t")).size(), 2);
        QVERIFY(awaitTask(client->listMemberships("t")).isEmpty());
        const Membership membership = awaitTask(client->claimCampus("t", "vqc_abcd"));
        QCOMPARE(membership.campusId(), QString("12"));
        QCOMPARE(membership.campusName(), QString("Grace"));
        QCOMPARE(membership.campusSlug(), std::nullopt);
        QVERIFY(membership.isOwner());
        QVERIFY(!membership.seatActive()); // only true counts
        QCOMPARE(Membership().role(), QString("member"));
        const JoinRequest request = awaitTask(client->joinRequest("t", "ABCDE"));
        QCOMPARE(request.requestId(), QString("7"));
        QCOMPARE(request.status(), QString("pending"));
        QCOMPARE(request.church(), QString("Grace"));
        QCOMPARE(request.message(), std::nullopt);
        QCOMPARE(failureOf(client->connect("t", "ABCDE")),
                 QString("the cloud account answer has no \"connection\""));
    }

    // A link made or a request withdrawn twice is a fault nobody asked for: the client never
    // retries by itself, and neither does the network layer under it.
    void droppedConnectionSendsNothingTwice_data() {
        QTest::addColumn<QByteArray>("action");
        QTest::newRow("connect") << QByteArray("connect");
        QTest::newRow("join_cancel") << QByteArray("join_cancel");
    }

    void droppedConnectionSendsNothingTwice() {
        QFETCH(QByteArray, action);
        HttpStub::Reply listed;
        listed.body = R"({"connections":[]})";
        // Leaves the connection open so the next request can reuse it. A reused connection that
        // closes before replying is the case in which an HTTP layer may resend by itself.
        listed.keepAlive = true;
        stub->on("POST /functions/v1/mcp/seat/list", listed);
        HttpStub::Reply hungUp;
        hungUp.hangUp = true;
        stub->on("POST /functions/v1/mcp/seat/" + action, hungUp);
        awaitTask(client->listConnections("tok-1"));
        QVERIFY(failureOf(client->call(action, "tok-1")) != "no failure");
        QTest::qWait(200); // a resend would be on its way by now
        // Exactly one: the request did reach the stub, and it was not repeated.
        QCOMPARE(stub->requestsTo("/functions/v1/mcp/seat/" + action).size(), 1);
    }

    // Drives the deadline with a fake clock, so 45 seconds pass without waiting. The call is
    // tracked instead of awaited, because the test must advance the clock while the call is
    // pending.
    void wholeRequestMustEndWithinFortyFiveSeconds() {
        FakeClock clock;
        HttpSeatClient timed(stub->url().toString() + "/functions/v1/mcp", "k", clock);
        HttpStub::Reply hang;
        hang.hang = true;
        stub->on("POST /functions/v1/mcp/seat/list", hang);
        Tracked tracked;
        track(timed.call("list", "t"), tracked);
        // The request must have arrived before the clock moves, so that the time advanced counts
        // against a call already under way.
        QTRY_COMPARE(stub->requests().size(), 1);
        // One millisecond short of the limit: 44,999 ms must not end the call, and the further 1
        // ms making 45,000 must.
        clock.advance(44'999ms);
        // Gives real time for events, so that a timeout fired too early would show up in the check
        // below.
        QTest::qWait(20);
        QVERIFY(!tracked.done);
        clock.advance(1ms);
        QTRY_VERIFY(tracked.done);
        QCOMPARE(tracked.failure, QString("no reply within 45 s"));
    }

    void startUpWithoutUsableSettingsHasNoAccountFeatures() {
        QProcessEnvironment environment;
        environment.insert("TESSIL_CLOUD_URL", "http://cloud.example.org");
        environment.insert("TESSIL_CLOUD_ANON_KEY", anonKey);
        // The text must match exactly, and the test fails if the message never appears. The plain
        // http address makes set-up return empty collaborators instead of throwing.
        QTest::ignoreMessage(QtDebugMsg, "Supabase init failed (Account section disabled): the "
                                         "cloud project URL is not an https address: "
                                         "http://cloud.example.org");
        const CloudSetup setup = initializeCloud(environment);
        QVERIFY(!setup.auth);
        QVERIFY(!setup.seats);
    }

    void accountFlowAgainstTheStandInCloud() {
        const CloudSetup cloudSetup = initializeCloud(cloudEnvironment());
        QVERIFY(cloudSetup.auth && cloudSetup.seats);
        SeatClient& seats = *cloudSetup.seats;
        CloudRig rig(cloudSetup);
        AppState& app = rig.build();
        awaitTask(app.init());
        QVERIFY(!app.signedIn());

        const QString pat = "pat@grace.example";
        // The address is sent with spaces around it, yet its code is looked up under the trimmed
        // form.
        awaitTask(app.sendSignInCode("  " + pat + " "));
        const QString code = codeFor(pat);
        QVERIFY(!code.isEmpty());
        try {
            awaitTask(app.sendSignInCode(pat));
            // Reached only if the call did not throw. The refusal must say how long to wait, from
            // 1 to 60 seconds.
            QFAIL("a second code within the minute");
        } catch (const AuthFailure& e) {
            QCOMPARE(e.kind(), AuthFailureKind::resendWait);
            QVERIFY(e.waitSeconds() > 0 && e.waitSeconds() <= 60);
        }
        try {
            // Picks a code sure to be wrong: 000000, or 111111 if the real one happens to be
            // 000000.
            awaitTask(app.verifySignInCode(pat, code == "000000" ? "111111" : "000000"));
            QFAIL("a wrong code");
        } catch (const AuthFailure& e) {
            QCOMPARE(e.kind(), AuthFailureKind::badCode);
        }
        awaitTask(app.verifySignInCode(pat, code.left(3) + " " + code.mid(3)));
        QVERIFY(app.signedIn());
        QCOMPARE(app.authEmail(), pat);
        // The load ends some time after verifySignInCode returns, so this polls. An empty optional
        // means not loaded, which differs from a loaded empty list.
        QTRY_VERIFY(app.seatConnections().has_value()); // loaded on signing in
        QVERIFY(app.memberships().isEmpty());

        const QString token = *app.auth()->accessToken();
        QCOMPARE(seatErrorOf(seats.connect(token, "ABCDE")), QString("membership_required"));
        const Membership owned = awaitTask(seats.claimCampus(token, "vqc_demo1234"));
        QVERIFY(owned.isOwner() && owned.seatActive());
        // The claim went straight to the seat client, past the app, so the app has to load its
        // list again to see it.
        awaitTask(app.loadMemberships());
        // value(0) gives a default record for an empty list, so a missing membership fails the
        // comparison instead of indexing out of range.
        QCOMPARE(app.memberships().value(0).campusName(), QString("Demo Church"));

        const AiConnection made = awaitTask(seats.connect(token, "ABCDE"));
        // The settings address comes with the answer to connect; the same connection read back
        // from the list must not carry it.
        QVERIFY(made.json().value("settings_ui_url").toString().startsWith("https://"));
        awaitTask(app.loadSeatConnections());
        QCOMPARE(app.seatConnections()->size(), 1);
        const QJsonObject listed = app.seatConnections()->value(0).json();
        QCOMPARE(listed.value("id"), made.json().value("id"));
        QVERIFY(!listed.contains("settings_ui_url"));
        awaitTask(seats.revokeConnection(token, listed.value("id").toString()));
        awaitTask(app.loadSeatConnections());
        QVERIFY(app.seatConnections()->isEmpty());

        // A second client built from the same settings sees the session the app signed in. The
        // refresh token has to be read now, since signing out ends that session.
        const QString refresh =
            SupabaseConfig::initialize(CloudSettings::fromBuild(cloudEnvironment()))
                ->currentSession()
                ->refreshToken;
        // Written while still signed in, with both tokens and the key in one line, to check below
        // that each is replaced in the log.
        appLog("signed in with " + token + " and " + refresh + " under " + anonKey);
        awaitTask(app.signOut());
        QCOMPARE(app.message(), QString("Signed out"));
        QVERIFY(!app.signedIn());
        QVERIFY(app.memberships().isEmpty());
        QCOMPARE(app.seatConnections(), std::nullopt);
        // The old token is refused by the cloud itself, so signing out did more than clear the
        // app's own state.
        QCOMPARE(seatErrorOf(seats.listConnections(token)), QString("auth_required"));
        const QString log = AppLog::instance().tail().join('\n');
        QVERIFY(log.contains("signed in with [redacted] and [redacted] under [redacted]"));
        QVERIFY(!log.contains(token));
        QVERIFY(!log.contains(refresh));

        // Somebody without a seat asks to join, and the owner lets them in.
        const QString samToken = signIn(app, "sam@grace.example");
        // Sam is refused with no_seat, whereas Pat, before claiming a campus, got
        // membership_required for the same code.
        QCOMPARE(seatErrorOf(seats.connect(samToken, "ABCDE")), QString("no_seat"));
        const JoinRequest first = awaitTask(seats.joinRequest(samToken, "ABCDE"));
        QCOMPARE(awaitTask(seats.joinCancel(samToken, first.requestId())).status(),
                 QString("cancelled"));
        // A withdrawn request does not block a new one, which starts again as pending.
        const JoinRequest asked = awaitTask(seats.joinRequest(samToken, "ABCDE"));
        QCOMPARE(asked.status(), QString("pending"));
        QCOMPARE(asked.church(), QString("Demo Church"));
        try {
            awaitTask(seats.connect(samToken, "ABCDE"));
            QFAIL("connected without a seat");
        } catch (const SeatError& e) {
            // The refusal body names the church and the id of the waiting request, which must
            // match the one just made.
            QCOMPARE(e.body().value("church"), QJsonValue("Demo Church"));
            QCOMPARE(e.body().value("pending_request"), QJsonValue(asked.requestId()));
        }
        // Approval comes from outside the app, so Sam's side learns of it by asking for the
        // status.
        admin("/admin/join_requests/decide",
              {{"request_id", asked.requestId()}, {"approve", true}});
        QCOMPARE(awaitTask(seats.joinStatus(samToken, asked.requestId())).status(),
                 QString("approved"));
        awaitTask(seats.connect(samToken, "ABCDE"));
        // Asking again once seated gives the status "member" instead of a new pending request.
        QCOMPARE(awaitTask(seats.joinRequest(samToken, "ABCDE")).status(), QString("member"));
        admin("/admin/codes/expire", {{"code", "OLD42"}});
        QCOMPARE(seatErrorOf(seats.joinRequest(samToken, "OLD42")), QString("expired"));
        awaitTask(app.signOutQuietly());
        QVERIFY(!app.signedIn());
    }

    // Signs in through a separate auth client first, so that the app finds a session at start-up
    // that it did not create. init must end it in the app and at the cloud.
    void startUpSignsOutASessionThatIsAlreadyThere() {
        const std::shared_ptr<AuthClient> auth =
            SupabaseConfig::initialize(CloudSettings::fromBuild(cloudEnvironment()));
        // An address the other tests do not use, so no earlier code request can hold this one
        // back.
        const QString lee = "lee@grace.example";
        awaitTask(auth->signInWithOtp(lee));
        awaitTask(auth->verifyOtp(lee, codeFor(lee)));
        const QString token = auth->currentSession()->accessToken;

        const CloudSetup cloudSetup = initializeCloud(cloudEnvironment());
        // Shows that the new set-up did pick up the session; without this, the signed-out check
        // after init would prove nothing.
        QVERIFY(cloudSetup.auth->isSignedIn());
        CloudRig rig(cloudSetup);
        AppState& app = rig.build();
        awaitTask(app.init());
        QVERIFY(!app.signedIn());
        QCOMPARE(seatErrorOf(cloudSetup.seats->listMemberships(token)), QString("auth_required"));
    }
};

// Supplies a main with an event loop but no GUI, which is enough for the network and process
// events used here.
QTEST_GUILESS_MAIN(TestSeatClient)
#include "test_seat_client.moc"
