/*
 * Reads one HTTP request from each loopback connection, passes it to the handler, writes the reply
 * and closes. Whatever arrives is added to a buffer kept per connection, and the whole buffer is
 * parsed again until it holds a complete request. A Refusal thrown by the parser or by the handler
 * ends up as an ordinary reply, so both kinds of failure reach the client the same way.
 * ConnectionLimits decides which connections are taken on, and is told when an answer has been
 * written.
 */
#include "loopback_server.h"

#include <QJsonDocument>
#include <QTcpSocket>

namespace {
constexpr qsizetype maxHeadBytes = 16 * 1024;
constexpr qsizetype maxBodyBytes = 1024 * 1024;

// A reply without a body still carries "Content-Length: 0" but no Content-Type. The reason phrase
// depends just on whether the status is below 400.
QByteArray encoded(const Reply& reply) {
    const QByteArray body =
        reply.body ? QJsonDocument(*reply.body).toJson(QJsonDocument::Compact) : QByteArray();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) +
                      (reply.status < 400 ? " OK\r\n" : " Refused\r\n");
    if (reply.body)
        head += "Content-Type: application/json\r\n";
    return head + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The request once the buffer holds all of it; raises a Refusal for one that cannot be served.
std::optional<Request> parsed(const QByteArray& buffer) {
    // An empty result means "wait for more bytes", so a slow client is not refused for a request
    // that is still incomplete.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > maxHeadBytes)
            throw Refusal{413, {{"error", "request head too large"}}};
        return std::nullopt;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1."))
        throw Refusal{400, {{"error", "not an HTTP/1 request"}}};
    Request request;
    request.method = first[0];
    request.path = QString::fromUtf8(first[1].split('?').first());
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes. Lines without a name
    // before the colon are skipped, and a repeated header keeps its last value.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    if (request.headers.contains("transfer-encoding"))
        throw Refusal{400, {{"error", "send the body with a Content-Length"}}};
    bool ok = true;
    const qsizetype length = request.headers.value("content-length", "0").toLongLong(&ok);
    if (!ok || length < 0 || length > maxBodyBytes)
        throw Refusal{413, {{"error", "bad or too large Content-Length"}}};
    // The 4 is the blank-line separator: with headEnd at 50 and a length of 10, the buffer must
    // hold 64 bytes.
    if (buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    request.body = buffer.mid(headEnd + 4, length);
    return request;
}
} // namespace

QByteArray Request::bearer() const {
    const QByteArray value = headers.value("authorization");
    return value.startsWith("Bearer ") ? value.mid(7).trimmed() : QByteArray();
}

LoopbackServer::LoopbackServer(Handler handler, Clock& clock, ConnectionLimits::Settings limits)
    : handler_(std::move(handler)), limits_(clock, limits) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting sockets, hence the loop.
        while (QTcpSocket* socket = server_.nextPendingConnection())
            if (limits_.admit(socket))
                serve(socket);
    });
}

bool LoopbackServer::listen(quint16 port) {
    return server_.listen(QHostAddress::LocalHost, port);
}

QString LoopbackServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void LoopbackServer::serve(QTcpSocket* socket) {
    struct Exchange {
        QByteArray buffer;
        bool answered = false; // what follows the one request is ignored
    };
    // Shared with the lambda so that the state outlives this call and goes away with the socket's
    // connection.
    auto exchange = std::make_shared<Exchange>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, exchange] {
        if (exchange->answered)
            return;
        exchange->buffer += socket->readAll();
        Reply reply;
        try {
            const std::optional<Request> request = parsed(exchange->buffer);
            if (!request)
                return;
            reply = handler_(*request);
        } catch (const Refusal& refusal) {
            reply = Reply{refusal.status, refusal.body};
        }
        exchange->answered = true;
        socket->write(encoded(reply));
        // Closes once the written bytes have gone out, so the reply is not cut short.
        socket->disconnectFromHost();
        limits_.idle(socket); // a client that never reads the answer is not waited for forever
    });
}
