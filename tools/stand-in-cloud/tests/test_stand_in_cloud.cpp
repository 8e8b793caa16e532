/*
 * Tests the one-time codes, the seat decisions and the connection limits on a fake clock, so that
 * no timeout has to pass in real time. The network tests still use real loopback sockets, and
 * therefore let the event loop run until a change of state shows up. Codes come back through the
 * mailbox, which this program's own writeStderrLine fills and init() empties. LoopbackRig
 * exercises a whole server from outside, while LimitsRig lets a test call busy() and idle()
 * itself.
 */
#include "../common/connection_limits.h"
#include "cloud_auth.h"
#include "cloud_seats.h"
#include "loopback_server.h"
#include "stand_in_log.h"
#include "support/fake_clock.h"

#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <memory>
#include <vector>

namespace {
QStringList mailbox; // what the stand-in wrote to stderr, its "e-mails" among it
} // namespace

// Takes the place of the definition beside the program's main(), so codes land in the mailbox and
// not on stderr.
void writeStderrLine(const QString& line) {
    mailbox.append(line);
}

namespace {
using std::chrono::seconds;

// The last match wins, because the mailbox may hold earlier codes for the same address. The
// address is escaped since its dots would otherwise match any character. Without a match the
// result is empty.
QString lastCodeFor(const QString& address) {
    const QRegularExpression line("^one-time code for " + QRegularExpression::escape(address) +
                                  ": (\\d{6})$");
    QString code;
    for (const QString& text : mailbox)
        if (const QRegularExpressionMatch match = line.match(text); match.hasMatch())
            code = match.captured(1);
    return code;
}

// Adds one and wraps within six digits, so the result differs from the code: "000041" gives
// "000042", and "999999" gives "000000".
QString wrongCodeFor(const QString& code) {
    return QStringLiteral("%1").arg((code.toInt() + 1) % 1'000'000, 6, 10, QChar('0'));
}

// The answer to a verify call, a refusal included.
Reply verified(CloudAuth& auth, const QString& address, const QString& code) {
    // Turning the exception into a Reply lets a test compare the status in the same way for
    // accepted and refused codes.
    try {
        return auth.verify({{"type", "email"}, {"email", address}, {"token", code}});
    } catch (const Refusal& refusal) {
        return Reply{refusal.status, refusal.body};
    }
}

// The one answer expected both for a wrong code and for the right code after it has been voided.
const QJsonObject invalidCode{
    {"code", 403}, {"error_code", "otp_expired"}, {"msg", "Token has expired or is invalid"}};

// A successful connect shows that the system completed the handshake, not that the server has
// picked the socket up; that needs a turn of the event loop.
std::unique_ptr<QTcpSocket> connectedTo(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    socket->waitForConnected(5000);
    return socket;
}

// A LoopbackServer on virtual time that answers every request with an empty 200.
struct LoopbackRig {
    explicit LoopbackRig(ConnectionLimits::Settings limits = {})
        : server(
              [](const Request&) {
                  return Reply{200, std::nullopt};
              },
              clock, limits) {
        // Port 0 picks a free port, which port() reads back from the URL.
        server.listen(0);
    }
    quint16 port() const { return quint16(QUrl(server.url()).port()); }

    // The status line of one request on a connection of its own. By the time it comes, every
    // connection opened before has been taken on.
    QByteArray statusLine() const {
        const std::unique_ptr<QTcpSocket> socket = connectedTo(port());
        socket->write("POST /auth/v1/otp HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
        // The server closes after its one answer, so once the socket is disconnected the whole
        // reply is ready to read. Waiting here also runs the event loop in which the server does
        // its work.
        if (!QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::UnconnectedState; },
                             5000))
            return "no answer in time";
        return socket->readAll().split('\r').first();
    }

    // Declared before the server, whose constructor takes a reference to it.
    FakeClock clock;
    LoopbackServer server;
};

// ConnectionLimits on a bare listener, keeping the server's end of each connection it takes on.
struct LimitsRig {
    explicit LimitsRig(ConnectionLimits::Settings settings) : limits(clock, settings) {
        listener.listen(QHostAddress::LocalHost);
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = listener.nextPendingConnection()) {
                // Counted before admission is decided, so open() also notices a connection that is
                // turned away.
                ++arrivals;
                if (limits.admit(socket))
                    taken.append(socket);
            }
        });
    }

    // A client connection, once the limits have taken it on or turned it away.
    std::unique_ptr<QTcpSocket> open() {
        // Read before connecting, so that the new arrival cannot be missed.
        const int before = arrivals;
        std::unique_ptr<QTcpSocket> socket = connectedTo(listener.serverPort());
        if (!QTest::qWaitFor([&] { return arrivals > before; }, 5000))
            qWarning("the listener saw no new connection");
        return socket;
    }

    bool stillOpen(int index) const {
        // value() gives null for an index out of range, and the QPointer becomes null once its
        // socket is deleted, so both cases count as closed.
        return taken.value(index) && taken[index]->state() == QAbstractSocket::ConnectedState;
    }

    FakeClock clock;
    QTcpServer listener;
    ConnectionLimits limits; // after the listener, as in the servers
    // In order of admission; a connection that is turned away takes no index.
    QList<QPointer<QTcpSocket>> taken;
    int arrivals = 0;
};

// Taken from the default settings, so the tests follow if that default changes.
const milliseconds idleTimeout = ConnectionLimits::Settings().idleTimeout;
} // namespace

class TestStandInCloud : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row as well, so lastCodeFor() cannot find a code left by an earlier
    // row.
    void init() { mailbox.clear(); }

    // The limit is five wrong tries on one code, not in total. {5, 4} makes nine wrong tries and
    // {3, 4} makes seven, yet both end in 200 because the last code has seen just four.
    void wrongCodesVoidThePendingCode_data() {
        QTest::addColumn<QList<int>>("wrongPerCode"); // wrong codes tried on each code sent
        QTest::addColumn<int>("status");              // of the last code, right at last
        QTest::newRow("four wrong") << QList<int>{4} << 200;
        QTest::newRow("five wrong") << QList<int>{5} << 403;
        QTest::newRow("a new code after five wrong") << QList<int>{5, 4} << 200;
        QTest::newRow("a new code starts the count again") << QList<int>{3, 4} << 200;
    }

    void wrongCodesVoidThePendingCode() {
        QFETCH(QList<int>, wrongPerCode);
        QFETCH(int, status);
        const QString address = "person@example.org";
        const QString bystander = "someone.else@example.org";
        FakeClock clock;
        CloudAuth auth(clock, 600);
        // This person's code is requested first and tried last, to show that wrong tries on one
        // address leave another's code usable.
        auth.sendCode({{"email", bystander}});
        QString code;
        for (const int wrong : wrongPerCode) {
            // Lets the resend wait pass before each request, so that a second code for the same
            // address can be sent.
            clock.advance(seconds(CloudAuth::resendWaitS));
            QCOMPARE(auth.sendCode({{"email", address}}).status, 200);
            code = lastCodeFor(address);
            for (int i = 0; i < wrong; ++i) {
                // The fifth wrong try must be answered exactly like the first, so the answer does
                // not tell that the code has been voided.
                const Reply refused = verified(auth, address, wrongCodeFor(code));
                QCOMPARE(refused.status, 403);
                QCOMPARE(*refused.body, invalidCode);
            }
        }
        // The right code of the last round: accepted after four wrong tries, refused after five.
        const Reply reply = verified(auth, address, code);
        QCOMPARE(reply.status, status);
        if (status == 403)
            QCOMPARE(*reply.body, invalidCode);
        else
            QCOMPARE(reply.body->value("user")["email"].toString(), address);
        QCOMPARE(verified(auth, bystander, lastCodeFor(bystander)).status, 200);
    }

    void joinRequestsAsTheOwnerDecides_data() {
        QTest::addColumn<QString>("decision"); // "approve", "deny" or "cancel"
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("connects");
        QTest::newRow("approved") << "approve"
                                  << "approved" << true;
        QTest::newRow("turned down") << "deny"
                                     << "denied" << false;
        QTest::newRow("withdrawn") << "cancel"
                                   << "cancelled" << false;
    }

    void joinRequestsAsTheOwnerDecides() {
        QFETCH(QString, decision);
        QFETCH(QString, status);
        QFETCH(bool, connects);
        FakeClock clock;
        CloudSeats seats("Grace", clock);
        const QString sam = "sam@grace.example";
        const QJsonObject code{{"code", "C0DE12"}};
        // Returns the refusal's body, or an empty object when the action succeeds, so isEmpty()
        // below means "accepted".
        const auto refusal = [&](const QString& action, const QString& who,
                                 const QJsonObject& body) {
            try {
                seats.act(action, who, body);
                return QJsonObject();
            } catch (const Refusal& refused) {
                return refused.body;
            }
        };
        // Nobody runs the account yet: only an invitation could let anybody in.
        QCOMPARE(refusal("connect", sam, code).value("error"), QJsonValue("membership_required"));
        // The first claim makes this person the owner, which changes Sam's refusal from
        // "membership_required" to "no_seat".
        seats.act("claim_campus", "owner@grace.example", {{"code", "vqc_1234"}});
        // Compares the whole object, which also shows that no pending request is reported before
        // Sam has asked.
        QCOMPARE(refusal("connect", sam, code),
                 QJsonObject({{"error", "no_seat"}, {"church", "Grace"}}));

        const QString id =
            seats.act("join_request", sam, code).body->value("request_id").toString();
        const QJsonObject asked{{"request_id", id}};
        // While the request is open, a refused connect carries its identifier, so the client can
        // find it again.
        QCOMPARE(refusal("connect", sam, code).value("pending_request"), QJsonValue(id));
        QCOMPARE(refusal("join_status", "lee@grace.example", asked).value("error"),
                 QJsonValue("not_found")); // only the one who asked sees it
        // Withdrawing is a seat action by the person who asked; approving and denying go through
        // the admin call.
        if (decision == "cancel")
            seats.act("join_cancel", sam, asked);
        else
            seats.decideJoinRequest({{"request_id", id},
                                     {"approve", decision == "approve"},
                                     {"message", "See you Sunday"}});
        const QJsonObject answer = *seats.act("join_status", sam, asked).body;
        QCOMPARE(answer.value("status"), QJsonValue(status));
        // A message comes with a decision, approval or denial, and a withdrawn request has none.
        QCOMPARE(answer.contains("message"), decision != "cancel");
        // Approval gives Sam a seat, so connect now succeeds. After a denial or a withdrawal it is
        // still refused, but the closed request must no longer be reported as pending.
        const QJsonObject connected = refusal("connect", sam, code);
        QCOMPARE(connected.isEmpty(), connects);
        if (!connects)
            QVERIFY(!connected.contains("pending_request"));
    }

    // A demo campus: whoever signs in is on the team and gets a link at once.
    void everyoneOnTeamConnectsAtOnce() {
        FakeClock clock;
        CloudSeats seats("Grace", clock, true);
        // Works with no claim of the campus and no join request beforehand.
        const Reply connected = seats.act("connect", "sam@grace.example", {{"code", "C0DE12"}});
        QVERIFY(connected.body->value("connection").toObject().contains("settings_ui_url"));
        const Reply membership = seats.act("list_memberships", "sam@grace.example", {});
        QCOMPARE(membership.body->value("memberships").toArray().first()["seat_active"],
                 QJsonValue(true));
    }

    // Half a head must count as idle just like silence, so a client cannot hold a connection by
    // sending part of a request.
    void closesIdleConnections_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing sent") << QByteArray();
        QTest::newRow("half a request head") << QByteArray("POST /auth/v1/otp HTTP/1.1\r\nConte");
    }

    void closesIdleConnections() {
        QFETCH(QByteArray, sent);
        LoopbackRig rig;
        const std::unique_ptr<QTcpSocket> idle = connectedTo(rig.port());
        idle->write(sent);
        // Besides checking the answer, this makes sure the idle connection was taken on, and its
        // limit started, before the clock moves.
        QCOMPARE(rig.statusLine(), QByteArray("HTTP/1.1 200 OK"));

        rig.clock.advance(idleTimeout - milliseconds(1));
        // Runs the event loop one millisecond before the limit, giving a premature close the
        // chance to show.
        QCOMPARE(rig.statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(idle->state(), QAbstractSocket::ConnectedState);
        rig.clock.advance(milliseconds(1));
        QTRY_COMPARE(idle->state(), QAbstractSocket::UnconnectedState);
        // An idle connection is closed without an answer, not even an error status.
        QVERIFY(idle->readAll().isEmpty());
    }

    void servesANewcomerAtTheCap() {
        // The cap is three, so the connection made by statusLine() is the fourth. It is served,
        // and the oldest idle one is closed for it. The clock stands still here, so the order of
        // arrival decides.
        LoopbackRig rig({idleTimeout, 3});
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 3; ++i)
            idle.push_back(connectedTo(rig.port()));
        QCOMPARE(rig.statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QTRY_COMPARE(idle[0]->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(idle[1]->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(idle[2]->state(), QAbstractSocket::ConnectedState);
    }

    void noIdleLimitWhileARequestIsUnderWay() {
        LimitsRig rig({idleTimeout, 256});
        const std::unique_ptr<QTcpSocket> client = rig.open();
        // Marking the connection busy suspends its idle limit, so even ten times the timeout
        // leaves it open.
        rig.limits.busy(rig.taken[0]);
        rig.clock.advance(10 * idleTimeout);
        QVERIFY(rig.stillOpen(0));

        rig.limits.idle(rig.taken[0]); // answered: the idle limit counts from here
        rig.clock.advance(idleTimeout - milliseconds(1));
        QVERIFY(rig.stillOpen(0));
        rig.clock.advance(milliseconds(1));
        QTRY_COMPARE(client->state(), QAbstractSocket::UnconnectedState);
    }

    void atTheCapTheLongestIdleMakesRoom() {
        // With a cap of two, the third arrival needs room. The second connection gives way
        // although it came later, because busy() followed by idle() put the first one behind it in
        // the order of idleness.
        LimitsRig rig({idleTimeout, 2});
        const std::unique_ptr<QTcpSocket> first = rig.open();
        const std::unique_ptr<QTcpSocket> second = rig.open();
        rig.limits.busy(rig.taken[0]);
        rig.limits.idle(rig.taken[0]); // the first has now been idle for a shorter time

        const std::unique_ptr<QTcpSocket> third = rig.open();
        QTRY_COMPARE(second->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(rig.stillOpen(0));
        QVERIFY(rig.stillOpen(2));

        // With both remaining connections busy, none can make room, so the newcomer is closed
        // instead.
        rig.limits.busy(rig.taken[0]);
        rig.limits.busy(rig.taken[2]);
        const std::unique_ptr<QTcpSocket> turnedAway = rig.open();
        QTRY_COMPARE(turnedAway->state(), QAbstractSocket::UnconnectedState);
        // Still three entries, the closed second one included: the fourth connection was never
        // admitted.
        QCOMPARE(rig.taken.size(), 3);
        QVERIFY(rig.stillOpen(0));
        QVERIFY(rig.stillOpen(2));
    }
};

// Provides a main() with an event loop for the sockets but no need of a display. The .moc include
// below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestStandInCloud)
#include "test_stand_in_cloud.moc"
