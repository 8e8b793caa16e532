/*
 * Accepts local TCP connections, cuts their bytes into HTTP/1 requests and sends back what the
 * handler answers. Each admitted socket gets an HttpConnection that buffers input, takes one
 * complete request at a time and checks its token before the handler sees it. An answer may be
 * sent at once, after a timer or not at all, and while one is outstanding later requests stay in
 * the buffer, so replies keep the order of the requests.
 */
#include "control_server.h"

#include "base/clock.h"
#include "service_log.h"

#include <QTcpSocket>
#include <optional>

namespace {
// Bounds what is buffered while the end of a head hasn't come, so a client that never finishes one
// can't grow the buffer without limit.
constexpr qsizetype maxHeadBytes = 16 * 1024;
constexpr qsizetype maxBodyBytes = 1024 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

struct ParsedRequest {
    HttpRequest request;
    bool keepAlive = true;
};

// A request head that cannot be served; the connection answers it and closes.
struct MalformedRequest {
    // The HTTP status to answer with, 400 or 413 in this code.
    int status;
    QString message;
};

// One client connection: reads requests one after another and answers each in turn.
class HttpConnection : public QObject {
public:
    // Being a child of the socket, the connection is deleted along with it.
    HttpConnection(QTcpSocket* socket, const QByteArray& token,
                   const ControlServer::Handler& handler, Clock& clock, ServiceLog& log,
                   ConnectionLimits& limits)
        : QObject(socket), socket_(socket), token_(token), handler_(handler), clock_(clock),
          log_(log), limits_(limits) {
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readMore);
    }

private:
    void readMore() {
        buffer_ += socket_->readAll();
        serveWaiting();
    }

    // Serves the buffered requests until one is incomplete or its answer is still due.
    void serveWaiting() {
        // The state test stops the loop after a reply that closes the connection, so requests left
        // in the buffer aren't served.
        while (!waiting_ && socket_->state() == QAbstractSocket::ConnectedState) {
            std::optional<ParsedRequest> next;
            try {
                next = takeRequest();
            } catch (const MalformedRequest& e) {
                // After an unreadable head there is no telling where the next request starts, so
                // the connection closes rather than going on.
                send(HttpReply::json(e.status, {{"error", e.message}}), "unreadable request",
                     false);
                return;
            }
            if (!next)
                return;
            serve(*next);
        }
    }

    // Takes the first complete request off the front of the buffer. Gives nullopt, with the buffer
    // untouched, when more bytes are needed; the head is then parsed afresh on the next read.
    // Throws MalformedRequest for a head that can't be served.
    std::optional<ParsedRequest> takeRequest() {
        const qsizetype headEnd = buffer_.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer_.size() > maxHeadBytes)
                throw MalformedRequest{413, "request head too large"};
            return std::nullopt;
        }
        const QList<QByteArray> lines = buffer_.left(headEnd).split('\n');
        // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes here and in the
        // headers below.
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
            throw MalformedRequest{400, "not an HTTP/1 request"};

        ParsedRequest parsed;
        parsed.request.method = requestLine[0];
        const QByteArray target = requestLine[1];
        const qsizetype query = target.indexOf('?');
        parsed.request.path = QString::fromUtf8(query < 0 ? target : target.left(query));
        // HTTP/1.1 stays open by default and HTTP/1.0 closes. A Connection header can change
        // either: "close" ends a 1.1 connection, "keep-alive" holds a 1.0 one open.
        parsed.keepAlive = requestLine[2] == "HTTP/1.1";
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            // Header names are case-insensitive in HTTP, so they are compared in lower case.
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "x-tessil-token")
                parsed.request.token = value;
            else if (name == "connection")
                parsed.keepAlive = value.toLower() != "close" &&
                                   (parsed.keepAlive || value.toLower() == "keep-alive");
            else if (name == "transfer-encoding")
                throw MalformedRequest{400, "send the body with a Content-Length"};
            else if (name == "content-length") {
                bool ok = false;
                length = value.toLongLong(&ok);
                if (!ok || length < 0)
                    throw MalformedRequest{400, "bad Content-Length"};
                // Refused on the declared length, before the body has to arrive: 1048576 bytes
                // pass, 1048577 don't.
                if (length > maxBodyBytes)
                    throw MalformedRequest{413, "request body too large"};
            }
        }
        const qsizetype bodyStart = headEnd + 4;
        // With the head ending at byte 100 and a Content-Length of 20, the body starts at 104 and
        // the buffer must hold 124 bytes.
        if (buffer_.size() < bodyStart + length)
            return std::nullopt;
        parsed.request.body = buffer_.mid(bodyStart, length);
        // Removes just this request; bytes of a following one sent early stay for the next round.
        buffer_.remove(0, bodyStart + length);
        return parsed;
    }

    void serve(const ParsedRequest& parsed) {
        // The matching idle call is in send, so a request still waiting for its answer counts as
        // busy.
        limits_.busy(socket_);
        const HttpRequest& request = parsed.request;
        const QString line = QString::fromLatin1(request.method) + ' ' + request.path;
        if (!sameSecret(request.token, token_)) {
            send(HttpReply::json(401, {{"error", "bad token"}}), line, parsed.keepAlive);
            return;
        }
        Answer answer = handler_(request);
        if (!answer.make) {
            waiting_ = true; // asked never to answer: the client's own limit ends the wait
            return;
        }
        if (answer.wait <= milliseconds(0)) {
            send(answer.make(), line, parsed.keepAlive);
            return;
        }
        // Holds back further requests on this connection until the answer is sent. New bytes are
        // still read into the buffer meanwhile.
        waiting_ = true;
        // The callback copies make, line and parsed, because the locals are gone when it runs.
        due_ = clock_.start(answer.wait, [this, make = answer.make, line, parsed] {
            waiting_ = false;
            send(make(), line, parsed.keepAlive);
            // Requests that came in during the wait are already buffered and may bring no further
            // readyRead, so they are taken up here.
            serveWaiting();
        });
    }

    void send(const HttpReply& reply, const QString& line, bool keepAlive) {
        // Successful GET requests are left out of the log; errors and all other methods are
        // written.
        if (reply.status >= 400 || !line.startsWith("GET "))
            log_.write(QStringLiteral("%1 → %2").arg(line).arg(reply.status));
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                          reasonPhrase(reply.status) + "\r\n";
        head += "Content-Type: " + reply.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        socket_->write(head + reply.body);
        // disconnectFromHost lets pending data go out first, so the reply written above isn't cut
        // off.
        if (!keepAlive)
            socket_->disconnectFromHost();
        limits_.idle(socket_);
    }

    QTcpSocket* socket_;
    QByteArray token_;
    // Refers to the ControlServer's own handler, which is declared before server_ and so outlives
    // the sockets that server_ owns.
    const ControlServer::Handler& handler_;
    Clock& clock_;
    ServiceLog& log_;
    // Destroyed before server_ and its remaining sockets, so a destructor of this class must not
    // use it.
    ConnectionLimits& limits_;
    QByteArray buffer_;
    bool waiting_ = false;
    Timer due_;
};
} // namespace

bool sameSecret(QByteArrayView presented, QByteArrayView secret) {
    // Only the length may show; the token's length is no secret.
    unsigned char difference = presented.size() == secret.size() ? 0 : 1;
    const qsizetype n = std::min(presented.size(), secret.size());
    // Runs through all the shared bytes without stopping at the first difference, gathering the
    // differences in one value.
    for (qsizetype i = 0; i < n; ++i)
        difference |= static_cast<unsigned char>(presented[i] ^ secret[i]);
    // An empty secret matches nothing; otherwise a request without a token would pass when no
    // token is set.
    return difference == 0 && !secret.isEmpty();
}

ControlServer::ControlServer(QByteArray token, Handler handler, Clock& clock, ServiceLog& log,
                             ConnectionLimits::Settings limits)
    : token_(std::move(token)), handler_(std::move(handler)), clock_(clock), log_(log),
      limits_(clock, limits) {
    connect(&server_, &QTcpServer::newConnection, this, &ControlServer::accept);
}

bool ControlServer::listen(quint16 port) {
    return server_.listen(QHostAddress::LocalHost, port);
}

// Asks the server for its actual port, so the address is right even when listen was given 0 and
// the system chose one. Valid only after listen has succeeded.
QString ControlServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

// Empties the whole queue, as several connections may be pending at one signal. A socket the
// limits turn down gets no HttpConnection.
void ControlServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection())
        if (limits_.admit(socket))
            new HttpConnection(socket, token_, handler_, clock_, log_, limits_);
}
