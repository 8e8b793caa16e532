/*
 * Accepts connections on a loopback port, gathers a request from the bytes as they arrive and
 * answers it from a table of scripted replies. Control runs from the accept handler to serve(),
 * which buffers, parses, records and announces the request, and on to answer(), which sends a
 * plain, delayed, broken or endless reply. The reply is looked up when the request is complete, so
 * a test may script it at any time before that. All of it runs on Qt's event loop, which must be
 * turning for a request to be answered.
 */
#include "support/http_stub.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

HttpStub::HttpStub(QObject* parent) : QObject(parent) {
    // Port 0 lets the system pick a free port, so several stubs can run at once; url() reads the
    // chosen port back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (auto* socket = server_.nextPendingConnection())
            serve(socket);
    });
}

QUrl HttpStub::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void HttpStub::onJson(const QByteArray& methodAndPath, const QByteArray& json, int status) {
    Reply reply;
    reply.status = status;
    reply.body = json;
    on(methodAndPath, reply);
}

QList<HttpStub::Request> HttpStub::requestsTo(const QByteArray& path) const {
    QList<Request> found;
    for (const auto& r : requests_)
        if (r.path == path)
            found << r;
    return found;
}

void HttpStub::serve(QTcpSocket* socket) {
    ++connections_;
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        // TCP may split a request anywhere. An unfinished one returns here or at the length check
        // below, and its bytes stay in the shared buffer until the next readyRead.
        const int end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype mark = target.indexOf('?');
        request.path = mark < 0 ? target : target.left(mark);
        request.query = mark < 0 ? QByteArray() : target.mid(mark + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        const int length = request.headers.value("content-length", "0").toInt();
        // The 4 is the length of the blank line that ends the headers: headers ending at 60 with a
        // Content-Length of 10 need 74 bytes.
        if (buffer->size() < end + 4 + length)
            return;
        request.body = buffer->mid(end + 4, length);
        buffer->clear();
        requests_ << request;
        // Emitted before the reply is chosen, so a directly connected slot can still script the
        // answer to this very request.
        emit received(request);
        answer(socket, request);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void HttpStub::answer(QTcpSocket* socket, const Request& request) {
    const Reply reply = replies_.value(request.method + ' ' + request.path,
                                       Reply{404, R"({"error":"no such path"})"});
    if (reply.hang)
        return;
    if (reply.drop) {
        socket->abort();
        return;
    }
    if (reply.hangUp) {
        socket->disconnectFromHost();
        return;
    }
    if (reply.endless) {
        sendEndless(socket, reply);
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    // As a server does, a client's "Connection: close" ends the connection after the reply.
    const bool keep = reply.keepAlive && request.headers.value("connection").toLower() != "close";
    auto send = [guard, reply, keep] {
        if (!guard)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Stub\r\n";
        if (!reply.contentType.isEmpty())
            head += "Content-Type: " + reply.contentType + "\r\n";
        // With the default two-byte body a truncated reply promises 102 bytes, so the client is
        // still owed 100 when the connection closes.
        const qsizetype promised = reply.body.size() + (reply.truncate ? 100 : 0);
        head += "Content-Length: " + QByteArray::number(promised) + "\r\n";
        head += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        guard->write(head + reply.body);
        if (!keep)
            guard->disconnectFromHost();
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}

void HttpStub::sendEndless(QTcpSocket* socket, const Reply& reply) {
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Stub\r\nContent-Type: " +
                  reply.contentType + "\r\nTransfer-Encoding: chunked\r\n\r\n");
    // A chunk is its size in hex, its bytes and a line end: 26 bytes go out under "1a". A zero
    // size would mark the end of the reply, so the scripted body must not be empty.
    const QByteArray chunk =
        QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n";
    // Keeps a few MiB ahead of the reader, so that reading and not writing sets the pace.
    auto topUp = [socket, chunk] {
        while (socket->bytesToWrite() < 4 * 1024 * 1024)
            socket->write(chunk);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}
