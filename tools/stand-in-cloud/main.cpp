// A stand-in for the cloud project on 127.0.0.1, for tests and demos: the auth service's e-mail
// one-time-code flow and the cloud account function. One-time codes are written to stderr.
//
//   tessil-stand-in-cloud --anon-key KEY [--port 0] [--admin-key KEY] [--church NAME]
//                         [--code-lifetime-s 600]
//
// Prints its URL as one line on stdout once it listens. With --admin-key, requests carrying that
// key in "X-Admin-Key" may decide join requests (POST /admin/join_requests/decide with
// "request_id", "approve" and an optional "message") and expire connect codes
// (POST /admin/codes/expire with "code").

#include "base/clock.h"
#include "cloud_auth.h"
#include "cloud_seats.h"
#include "loopback_server.h"
#include "stand_in_log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <cstdio>

// The flush lets a program reading the pipe see a line as soon as it is written. The tests define
// this function themselves to collect the lines, so it is kept here beside main() and not in the
// sources they share.
void writeStderrLine(const QString& line) {
    std::fprintf(stderr, "tessil-stand-in-cloud: %s\n", qPrintable(line));
    std::fflush(stderr);
}

namespace {
const QString seatPrefix = QStringLiteral("/functions/v1/mcp/seat/");

// An empty body counts as an empty object, so a call that needs no fields can be posted without
// one. Malformed JSON and a top-level array are both answered with 400.
QJsonObject jsonBody(const Request& request) {
    if (request.body.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        throw Refusal{400, {{"error", "bad_json"}, {"message", "The body is not a JSON object."}}};
    return document.object();
}

// Routes each request after checking the key it must carry.
class StandInCloud {
public:
    // Keeps references to auth and seats, so both must outlive this object; main() declares them
    // first.
    StandInCloud(QByteArray anonKey, QByteArray adminKey, CloudAuth& auth, CloudSeats& seats)
        : anonKey_(std::move(anonKey)), adminKey_(std::move(adminKey)), auth_(auth), seats_(seats) {
    }

    // The order of the checks matters: method first, then the admin paths with their own key, then
    // the anon key for the rest. A wrong key is therefore answered with 401 even on a path that
    // does not exist.
    Reply handle(const Request& request) {
        if (request.method != "POST")
            throw Refusal{405, {{"error", "method_not_allowed"}}};
        // Branches off before the anon key is looked at, so an admin request needs just
        // X-Admin-Key.
        if (request.path.startsWith(QLatin1String("/admin/")))
            return admin(request);
        if (request.headers.value("apikey") != anonKey_)
            throw Refusal{401, {{"message", "Invalid API key"}}};
        if (request.path == QLatin1String("/auth/v1/otp"))
            return auth_.sendCode(jsonBody(request));
        if (request.path == QLatin1String("/auth/v1/verify"))
            return auth_.verify(jsonBody(request));
        if (request.path == QLatin1String("/auth/v1/logout"))
            return auth_.signOut(request.bearer());
        if (request.path.startsWith(seatPrefix)) {
            // The address comes from the bearer token and not from the body, so a client cannot
            // name somebody else as the one who acts.
            const std::optional<QString> address = auth_.userOf(request.bearer());
            if (!address)
                throw Refusal{401, {{"error", "auth_required"}, {"message", "Sign in again."}}};
            // What follows the prefix is the action: "/functions/v1/mcp/seat/connect" gives
            // "connect".
            return seats_.act(request.path.mid(seatPrefix.size()), *address, jsonBody(request));
        }
        throw Refusal{404, {{"error", "not_found"}}};
    }

private:
    Reply admin(const Request& request) {
        // The test for an empty key is needed because a missing header also reads as empty and
        // would otherwise match, opening the admin calls when no --admin-key was given.
        if (adminKey_.isEmpty() || request.headers.value("x-admin-key") != adminKey_)
            throw Refusal{401, {{"error", "admin_key_required"}}};
        if (request.path == QLatin1String("/admin/join_requests/decide"))
            return seats_.decideJoinRequest(jsonBody(request));
        if (request.path == QLatin1String("/admin/codes/expire"))
            return seats_.expireCode(jsonBody(request));
        throw Refusal{404, {{"error", "not_found"}}};
    }

    QByteArray anonKey_;
    QByteArray adminKey_;
    CloudAuth& auth_;
    CloudSeats& seats_;
};
} // namespace

// Exits with 2 for unusable arguments and with 1 when the port cannot be listened on; otherwise it
// returns what the event loop returns.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("tessil-stand-in-cloud");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A stand-in for the cloud project on 127.0.0.1: the auth service's e-mail one-time codes "
        "(written to stderr instead of being e-mailed) and the cloud account function.\n\n"
        "With --admin-key, requests that carry the key in the header X-Admin-Key act as the "
        "campus owner on the account website:\n"
        "  POST /admin/join_requests/decide  {\"request_id\", \"approve\": true|false, "
        "\"message\"?}\n"
        "  POST /admin/codes/expire          {\"code\"}  (join requests with it then fail "
        "\"expired\")\n"
        "The first person to claim the campus (seat action claim_campus with a code beginning "
        "vqc_) owns it; until then \"connect\" answers \"membership_required\", and afterwards "
        "\"no_seat\" for anybody without a seat.");
    parser.addHelpOption();
    const QCommandLineOption port("port", "Port on 127.0.0.1; 0 picks a free one.", "port", "0");
    const QCommandLineOption anonKey("anon-key", "The API key every request must carry.", "key");
    const QCommandLineOption adminKey("admin-key", "Key of the admin requests; none: no admin.",
                                      "key");
    const QCommandLineOption church("church", "The campus's church name.", "name", "Demo Church");
    const QCommandLineOption lifetime("code-lifetime-s", "Seconds a one-time code stays good.",
                                      "seconds", "600");
    const QCommandLineOption everyone("everyone-on-team",
                                      "Whoever signs in has a seat, as on a demo campus.");
    parser.addOptions({port, anonKey, adminKey, church, lifetime, everyone});
    parser.process(app);
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // "-1" and "abc" fail in toUInt, while 65536 converts and is caught by the range test. The
    // cast to quint16 below therefore cannot change the number.
    if (parser.value(anonKey).isEmpty() || !portOk || portNumber > 65535) {
        writeStderrLine("give --anon-key KEY, and --port 0 to 65535");
        return 2;
    }

    // Text that is not a number converts to 0, so "abc", "0" and "-5" all give a lifetime of one
    // second.
    CloudAuth auth(SystemClock::instance(), qMax(1, parser.value(lifetime).toInt()));
    CloudSeats seats(parser.value(church), SystemClock::instance(), parser.isSet(everyone));
    StandInCloud cloud(parser.value(anonKey).toUtf8(), parser.value(adminKey).toUtf8(), auth,
                       seats);
    // Declared last and so destroyed first: its handler holds a reference to cloud, which in turn
    // refers to auth and seats.
    LoopbackServer server([&cloud](const Request& request) { return cloud.handle(request); },
                          SystemClock::instance());
    if (!server.listen(quint16(portNumber))) {
        writeStderrLine("cannot listen: " + server.errorString());
        return 1;
    }
    // The URL is read after listen() has succeeded, because with port 0 the real port is not known
    // earlier. Stdout is usually block-buffered on a pipe, so without the flush a program waiting
    // for this line could wait until exit.
    std::printf("%s\n", qPrintable(server.url()));
    std::fflush(stdout);
    return app.exec();
}
