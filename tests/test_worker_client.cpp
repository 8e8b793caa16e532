/*
 * Checks how the worker's HTTP client turns replies, broken connections and missed deadlines into
 * results or exceptions, with real loopback sockets at the other end. A test scripts the stub with
 * a reply for a method and path, makes the call and compares the document, or the text that
 * outcome() makes of the exception. Tests of deadlines use a FakeClock moved on by advance(), so a
 * request has to reach the stub before its time runs out. LinkedApp puts a whole AppState on such
 * a clock to show polling and reconnecting.
 */
#include "app_state/app_state.h"
#include "support/fake_clock.h"
#include "support/fake_worker.h"
#include "support/http_stub.h"
#include "support/wait.h"
#include "worker/errors.h"
#include "worker/worker_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {
// Hands out a client of the next loopback server at each connect; the last one stays.
class StubLink : public WorkerLink {
public:
    StubLink(QList<QUrl> urls, Clock& clock) : urls_(std::move(urls)), clock_(clock) {}
    int connects = 0;

    QCoro::Task<std::shared_ptr<WorkerClient>> connect() override {
        // The index is capped at the last URL: with two servers the calls take 0, 1, 1 and so on,
        // while connects goes on counting. An empty list would give index -1, for which value()
        // returns an empty QUrl.
        const QUrl url = urls_.value(std::min<qsizetype>(connects++, urls_.size() - 1));
        co_return std::make_shared<HttpWorkerClient>(url.toString(), "tok-123456", clock_);
    }
    QCoro::Task<> dispose(std::shared_ptr<WorkerClient>) override { co_return; }
    QStringList stderrTail() const override { return {}; }
    bool startedService() const override { return true; }

private:
    QList<QUrl> urls_;
    Clock& clock_;
};

// An AppState on virtual time whose service clients talk to real loopback servers.
struct LinkedApp {
    // Members are built from top to bottom and destroyed in reverse. The app is handed the clock's
    // address and setup() hands out pending, so both have to stay above app.
    FakeClock clock;
    std::unique_ptr<StubLink> pending;
    // Plain pointer for reading connects once pending has been moved out. It owns nothing and is
    // good only as long as the app keeps the link.
    StubLink* link;
    AppState app;

    explicit LinkedApp(QList<QUrl> urls)
        : pending(std::make_unique<StubLink>(std::move(urls), clock)), link(pending.get()),
          app(setup()) {
        app.init();
    }
    // Requests still blocked end at their deadlines while the app they resume into lives.
    ~LinkedApp() {
        app.dispose();
        // The extra second goes past the limit itself. This has to happen in the destructor's
        // body, where the members still exist for the resumed calls to use.
        run(WorkerClient::transportLimit + 1s);
    }
    AppStateSetup setup() {
        AppStateSetup setup;
        setup.clock = &clock;
        setup.preferences = std::make_shared<MemoryPreferences>();
        setup.log = [](const QString&) {};
        setup.version = [] { return std::optional<QString>(); };
        // Gives the link away: after the first call pending is null, so this factory can supply
        // one worker. Both arguments go unused, since the stub has no process that could exit or
        // need an environment.
        setup.makeWorker = [this](WorkerProcess::ExitCallback, const QProcessEnvironment&) {
            return std::unique_ptr<WorkerLink>(std::move(pending));
        };
        return setup;
    }
    // Virtual time moves on in small steps while real sockets are served.
    void run(milliseconds span) {
        // The span is rounded up to whole steps: 9 s makes 36 of them, 120 s makes 480. Each step
        // serves the event loop for about 2 ms of real time, so replies can arrive and new
        // requests can leave. One big jump could let deadlines pass before the requests had gone
        // out.
        for (milliseconds done{0}; done < span; done += 250ms) {
            clock.advance(250ms);
            QTest::qWait(2);
        }
    }
};

HttpStub::Reply hangs() {
    HttpStub::Reply reply;
    reply.hang = true;
    return reply;
}
} // namespace

class TestWorkerClient : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpStub> stub;
    std::unique_ptr<HttpWorkerClient> client;

    // What a call raised, as "Type: text", or "ok" and the document.
    QString outcome(QCoro::Task<QJsonObject> task) {
        // Handlers are tried from top to bottom, so a type derived from another must be caught
        // above it. Transport failures lose their text, which keeps the rows independent of its
        // wording; timeouts keep theirs, because the limit it names is part of the check.
        try {
            const QJsonObject doc = awaitTask(std::move(task));
            return "ok " + QJsonDocument(doc).toJson(QJsonDocument::Compact);
        } catch (const TessilRefused& e) {
            return "refused: " + e.reason();
        } catch (const TessilError& e) {
            return QStringLiteral("error %1: %2").arg(e.status()).arg(e.message());
        } catch (const TimeoutError& e) {
            return "timeout: " + e.text();
        } catch (const TransportError&) {
            return "transport";
        }
    }

private slots:
    // Qt Test calls this before every test function and every data row, so replies and request
    // counts do not carry over. The 1500 ms limit is the 1.5 s in the expected timeout texts.
    void init() {
        stub = std::make_unique<HttpStub>();
        client = std::make_unique<HttpWorkerClient>(stub->url().toString(), "tok-123456",
                                                    SystemClock::instance(), 1500ms);
    }

    void sendsTokenAndJsonTypeOnEveryCall() {
        stub->onJson("GET /status", R"({"state":"ready"})");
        stub->onJson("POST /disarm", "{}");
        QCOMPARE(awaitTask(client->status()).state(), QString("ready"));
        awaitTask(client->disarm());
        for (const auto& request : stub->requests()) {
            QCOMPARE(request.headers.value("x-tessil-token"), QByteArray("tok-123456"));
            QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        }
        // value(0) gives an empty request when none arrived, so this empty body proves little
        // alone; the state compared above shows that the GET was answered. A POST without
        // arguments still sends an empty object.
        QCOMPARE(stub->requestsTo("/status").value(0).body, QByteArray());
        QCOMPARE(stub->requestsTo("/disarm").value(0).body, QByteArray("{}"));
    }

    void bodiesKeepTheListedOrder() {
        stub->onJson("POST /bootstrap", "{}");
        stub->onJson("POST /discover", "{}");
        stub->onJson("POST /rating", "{}");
        // The bodies are compared byte for byte. QJsonObject sorts its keys, so a body built from
        // one would begin with accept_terms, not campus_name. An absent rating goes out as an
        // explicit null.
        awaitTask(client->bootstrap("Grace", "sim", QJsonObject{{"blocks", QJsonArray()}}));
        awaitTask(client->discover({"10.0.0.9"}, true));
        awaitTask(client->rateService(std::nullopt));
        QCOMPARE(stub->requestsTo("/bootstrap").value(0).body,
                 QByteArray(R"({"campus_name":"Grace","console":"sim","device_name":"Grace )"
                            R"(console","connection_name":"My AI","apply":false,)"
                            R"("accept_terms":true,"schedule":{"blocks":[]}})"));
        QCOMPARE(stub->requestsTo("/discover").value(0).body,
                 QByteArray(R"({"timeout_s":3,"hints":["10.0.0.9"],"yamaha":true})"));
        QCOMPARE(stub->requestsTo("/rating").value(0).body, QByteArray(R"({"rating":null})"));
    }

    // The rows go through arm(), which is lenient at status 200: JSON that is no object, or no
    // body at all, becomes an empty object. The rows with another status raise, with a text from
    // the body where it offers one.
    void readsReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty body")
            << 200 << QByteArray("application/json") << QByteArray() << "ok {}";
        QTest::newRow("array body")
            << 200 << QByteArray("application/json") << QByteArray("[1,2]") << "ok {}";
        QTest::newRow("lone number")
            << 200 << QByteArray("application/json") << QByteArray("5") << "ok {}";
        // JSON without a usable text gives the bare "worker error". A body that is not JSON gives
        // the same words with the status appended, as in the html 500 row.
        QTest::newRow("lone string at 500") << 500 << QByteArray("application/json")
                                            << QByteArray(R"("oops")") << "error 500: worker error";
        QTest::newRow("redirect with a status body")
            << 302 << QByteArray("application/json") << QByteArray(R"({"state":"ready"})")
            << "error 302: worker error";
        QTest::newRow("redirect page")
            << 301 << QByteArray("text/html") << QByteArray("<a>") << "error 301: worker error 301";
        QTest::newRow("not json") << 200 << QByteArray("application/json") << QByteArray("<html>")
                                  << "error 200: worker sent an unreadable reply";
        QTest::newRow("html 500") << 500 << QByteArray("text/html") << QByteArray("<h1>oops</h1>")
                                  << "error 500: worker error 500";
        // The refused member makes the refusal, not the status: the 403 row without it ends as an
        // ordinary error. With no reason given the word "refused" stands in, so outcome() shows it
        // twice.
        QTest::newRow("refused without reason")
            << 403 << QByteArray("application/json") << QByteArray(R"({"refused":true})")
            << "refused: refused";
        QTest::newRow("refused with reason")
            << 403 << QByteArray("application/json")
            << QByteArray(R"({"refused":true,"reason":"Console is not ready"})")
            << "refused: Console is not ready";
        QTest::newRow("403 not refused") << 403 << QByteArray("application/json")
                                         << QByteArray(R"({"reason":"nope"})") << "error 403: nope";
        QTest::newRow("error member a number") << 409 << QByteArray("application/json")
                                               << QByteArray(R"({"error":42})") << "error 409: 42";
        QTest::newRow("no error member") << 400 << QByteArray("application/json")
                                         << QByteArray("{}") << "error 400: worker error";
        // Byte E9 is é in Latin-1 but malformed in UTF-8. Plain text without a charset is read as
        // Latin-1, a named charset is obeyed, and JSON without one is UTF-8, where é takes the
        // bytes C3 A9.
        QTest::newRow("latin-1 by default")
            << 200 << QByteArray("text/plain") << QByteArray("{\"name\":\"Caf\xe9\"}")
            << QString::fromUtf8("ok {\"name\":\"Café\"}");
        QTest::newRow("named charset")
            << 200 << QByteArray("application/json; charset=ISO-8859-1")
            << QByteArray("{\"name\":\"Caf\xe9\"}") << QString::fromUtf8("ok {\"name\":\"Café\"}");
        QTest::newRow("utf-8 json")
            << 200 << QByteArray("application/json") << QByteArray("{\"name\":\"Caf\xc3\xa9\"}")
            << QString::fromUtf8("ok {\"name\":\"Café\"}");
    }

    void readsReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        stub->on("POST /arm", {status, body, contentType});
        QCOMPARE(outcome(client->arm()), expected);
    }

    // status() is stricter than arm(): an array or an empty body, which arm() takes for an empty
    // object, is unreadable here, even with a 200 or 204. An object passes although it has no
    // members.
    void statusMustBeAnObject_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QString unreadable = "error %1: worker sent an unreadable reply";
        QTest::newRow("empty 200") << 200 << QByteArray() << unreadable.arg(200);
        QTest::newRow("204") << 204 << QByteArray() << unreadable.arg(204);
        QTest::newRow("null") << 200 << QByteArray("null") << unreadable.arg(200);
        QTest::newRow("array") << 200 << QByteArray("[]") << unreadable.arg(200);
        QTest::newRow("scalar") << 200 << QByteArray("7") << unreadable.arg(200);
        QTest::newRow("empty object") << 200 << QByteArray("{}") << "ok {}";
        // The wrapper adds 10 bytes to 1048576 of padding, so the reply is just over the cap. It
        // fails as transport although it is a valid object with status 200.
        QTest::newRow("over a mebibyte")
            << 200 << "{\"pad\":\"" + QByteArray(1024 * 1024, 'x') + "\"}"
            << "transport";
    }

    void statusMustBeAnObject() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        stub->on("GET /status", {status, body});
        // outcome() wants a task for a QJsonObject, so this coroutine unwraps the status. Its
        // capture lives in the lambda and not in the coroutine's frame, so the lambda must be a
        // variable that outlives the task.
        const auto status_ = [this]() -> QCoro::Task<QJsonObject> {
            co_return (co_await client->status()).json();
        };
        QCOMPARE(outcome(status_()), expected);
    }

    void endlessStatusFailsAtItsCap() {
        HttpStub::Reply endless;
        // Sixteen blocks of 64 KiB make 1048576 bytes, exactly the cap, and one byte more exceeds
        // it. The client has to count while it reads; waiting for the end of this body would run
        // into the timeout instead.
        endless.body = QByteArray(64 * 1024, ' ');
        endless.endless = true;
        stub->on("GET /status", endless);
        QCOMPARE(raisedBy<TransportError>(
                     client->status(), [](const TransportError& e) { return e.text(); }, "none"),
                 QString("reply larger than 1048576 bytes"));
    }

    void errorTextRepeatsTheStatus() {
        QCOMPARE(QString::fromUtf8(TessilError("worker error 500", 500).what()),
                 QString("worker error 500 (HTTP 500)"));
        // A percent marker in the message has to survive. Filling a pattern by two arg() calls in
        // a row would put 409 into the message's own marker and give "bad 409 value (HTTP %2)".
        QCOMPARE(TessilError("bad %1 value", 409).text(), QString("bad %1 value (HTTP 409)"));
    }

    void transportFailures_data() {
        QTest::addColumn<HttpStub::Reply>("reply");
        QTest::addColumn<QString>("expected");
        HttpStub::Reply hang;
        hang.hang = true;
        HttpStub::Reply drop;
        drop.drop = true;
        HttpStub::Reply slow;
        slow.delayMs = 5000;
        HttpStub::Reply truncated;
        truncated.body = "{\"state\":\"re";
        truncated.truncate = true;
        HttpStub::Reply huge;
        huge.body = "{\"pad\":\"" + QByteArray(17 * 1024 * 1024, 'x') + "\"}";
        QTest::newRow("never answers") << hang << "timeout: no reply within 1.5 s";
        QTest::newRow("slow past the limit") << slow << "timeout: no reply within 1.5 s";
        QTest::newRow("connection dropped") << drop << "transport";
        QTest::newRow("truncated reply") << truncated << "transport";
        QTest::newRow("huge reply") << huge << "transport";
    }

    void transportFailures() {
        QFETCH(HttpStub::Reply, reply);
        QFETCH(QString, expected);
        stub->on("POST /disarm", reply);
        QCOMPARE(outcome(client->disarm()), expected);
    }

    // The network layer resends a request whose connection closes before the reply; a POST
    // may have been acted on, so it is sent once and fails. The polls keep their connection.
    void postsAreNeverSentTwice_data() {
        QTest::addColumn<HttpStub::Reply>("reply");
        HttpStub::Reply dropped;
        dropped.drop = true;
        HttpStub::Reply hungUp;
        hungUp.hangUp = true;
        QTest::newRow("connection reset") << dropped;
        QTest::newRow("connection closed") << hungUp;
    }

    void postsAreNeverSentTwice() {
        QFETCH(HttpStub::Reply, reply);
        HttpStub::Reply status;
        status.body = R"({"state":"ready"})";
        status.keepAlive = true;
        stub->on("GET /status", status);
        stub->on("POST /disarm", reply);
        QCOMPARE(awaitTask(client->status()).state(), QString("ready"));
        QCOMPARE(awaitTask(client->status()).state(), QString("ready"));
        QCOMPARE(outcome(client->disarm()), QString("transport"));
        QTest::qWait(200); // a resend would be on its way by now
        QCOMPARE(stub->requestsTo("/disarm").size(), 1);
        // This poll still uses the first connection. Had the POST shared it, the drop would have
        // closed it and the poll would have needed another.
        QCOMPARE(awaitTask(client->status()).state(), QString("ready"));
        QCOMPARE(stub->connections(), 2); // the polls' own, and the one of the POST
        QCOMPARE(stub->requestsTo("/disarm").value(0).headers.value("connection"),
                 QByteArray("close"));
    }

    void callLimitShortensTheTransportLimit() {
        HttpStub::Reply hang;
        hang.hang = true;
        stub->on("POST /quit", hang);
        // The shorter limit counts, 200 ms against the client's 1500, and the text names the one
        // that ran out.
        QCOMPARE(outcome(client->quit(200ms)), QString("timeout: no reply within 0.2 s"));
    }

    // The client goes away while its request is blocked; the deadline still ends the request
    // and the connection pool is released from the event loop, not under the reply.
    void droppedClientEndsItsBlockedRequest() {
        FakeClock clock;
        HttpStub::Reply hang;
        hang.hang = true;
        stub->on("POST /disarm", hang);
        auto dropped =
            std::make_unique<HttpWorkerClient>(stub->url().toString(), "tok-123456", clock, 1500ms);
        QCoro::Task<QJsonObject> blocked = dropped->disarm();
        // disarm() starts at once, but the request travels while the event loop runs. Dropping the
        // client before it arrives could leave nothing blocked to test.
        QTRY_COMPARE(stub->requestsTo("/disarm").size(), 1);
        dropped.reset();
        clock.advance(1500ms);
        QCOMPARE(outcome(std::move(blocked)), QString("timeout: no reply within 1.5 s"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every exchange of a client waits on one timer, armed for the earliest deadline.
    void exchangesShareOneDeadlineTimer() {
        FakeClock clock;
        stub->on("POST /disarm", hangs());
        stub->on("POST /quit", hangs());
        HttpWorkerClient shared(stub->url().toString(), "tok-123456", clock, 1500ms);
        QCoro::Task<QJsonObject> slow = shared.disarm();
        QCoro::Task<QJsonObject> quick = shared.quit(200ms);
        QTRY_COMPARE(stub->requests().size(), 2);
        // Virtual time has stood still so far, so both deadlines count from zero: 200 ms for quick
        // and 1500 ms for slow.
        QCOMPARE(clock.pending(), 1);
        clock.advance(200ms);
        QCOMPARE(outcome(std::move(quick)), QString("timeout: no reply within 0.2 s"));
        // The timer is armed again, now for slow. 200 + 1299 = 1499 ms leaves slow waiting and 1
        // ms more ends it, so its limit is not counted anew from the first expiry.
        QCOMPARE(clock.pending(), 1);
        clock.advance(1299ms);
        QVERIFY(!slow.isReady());
        clock.advance(1ms);
        QCOMPARE(outcome(std::move(slow)), QString("timeout: no reply within 1.5 s"));
    }

    // Once every exchange has its answer, no deadline timer is left to wake the program.
    void answeredExchangesLeaveNoTimer() {
        FakeClock clock;
        stub->onJson("GET /status", R"({"state":"ready"})");
        HttpWorkerClient idle(stub->url().toString(), "tok-123456", clock, 1500ms);
        const auto status = [&idle]() -> QCoro::Task<QJsonObject> {
            co_return (co_await idle.status()).json();
        };
        QCOMPARE(outcome(status()), QString("ok {\"state\":\"ready\"}"));
        QCOMPARE(outcome(status()), QString("ok {\"state\":\"ready\"}"));
        QCOMPARE(clock.pending(), 0);
    }

    // Polls of a service that stopped answering are still blocked when a reconnect replaces
    // its client; their deadlines fire afterwards and must not disturb the new connection.
    void deadlinesFireAfterAReconnect() {
        HttpStub silent;
        silent.on("GET /status", hangs());
        stub->onJson("GET /status", R"({"state":"ready"})");
        LinkedApp linked({silent.url(), stub->url()});
        linked.run(120s); // well past every deadline of the silent service's polls
        // One connect for the silent server and one for its replacement. A late deadline charged
        // to the new client would show as a third connect, a failed poll or a fatal state.
        QCOMPARE(linked.link->connects, 2);
        QVERIFY(!linked.app.fatal());
        QCOMPARE(linked.app.failedPolls(), 0);
        QCOMPARE(linked.app.status()->state(), QString("ready"));
        QVERIFY(silent.requestsTo("/status").size() > 1);
    }

    // A first status that never ends holds off neither the next polls nor the failure count.
    void pollsKeepTheirRhythmWhileAReplyNeverEnds_data() {
        QTest::addColumn<HttpStub::Reply>("reply");
        QTest::newRow("never answers") << hangs();
        HttpStub::Reply endless;
        endless.body = QByteArray(64 * 1024, ' ');
        endless.endless = true;
        QTest::newRow("endless body") << endless;
    }

    void pollsKeepTheirRhythmWhileAReplyNeverEnds() {
        QFETCH(HttpStub::Reply, reply);
        stub->on("GET /status", reply);
        LinkedApp linked({stub->url()});
        linked.run(9s);
        // At least five polls must have arrived in 9 s of virtual time although none has been
        // answered in full. The count is printed on failure.
        QVERIFY2(stub->requestsTo("/status").size() >= 5,
                 qPrintable(QString::number(stub->requestsTo("/status").size())));
    }

    void noServiceIsATransportError() {
        HttpWorkerClient closed("http://127.0.0.1:1", "tok-123456");
        QCOMPARE(outcome(closed.disarm()), QString("transport"));
    }

    void unwrapsRecords() {
        // The 7 between the records is no object and is skipped, so two remain and index 1 is b.
        stub->onJson("GET /connections", R"({"connections":[{"id":"a"},7,{"id":"b"}]})");
        stub->onJson("POST /connections/revoke", R"({"revoked":"true"})");
        stub->onJson("POST /connections", R"({"ok":true})");
        const auto list = awaitTask(client->connections());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].json().value("id").toString(), QString("b"));
        // The reply holds the string "true" and not the JSON value, which does not count as
        // revoked.
        QCOMPARE(awaitTask(client->revoke("a")), false);
        QCOMPARE(stub->requestsTo("/connections/revoke").value(0).body,
                 QByteArray(R"({"id":"a"})"));
        QVERIFY_THROWS_EXCEPTION(TessilError, awaitTask(client->mintConnection("AI", false)));
    }
};

QTEST_GUILESS_MAIN(TestWorkerClient)
#include "test_worker_client.moc"
