/*
 * Accepts connections on a free loopback port, gathers each one's bytes until a request head is
 * complete, and writes the reply replyTo picks. It runs on signals, so the thread that owns it
 * must be running an event loop.
 */
#include "status_responder.h"

#include <QTcpSocket>
#include <memory>

namespace {
QByteArray response(int status, const QByteArray& reason, const QByteArray& body, bool close) {
    // On a kept-alive connection Content-Length is what tells the client where the body ends: 21
    // for {"error":"bad token"}.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + (close ? "\r\nConnection: close" : "") + "\r\n\r\n" +
           body;
}

// The value of one header in a request head, matched without regard to case.
QByteArray headerValue(const QByteArray& head, const QByteArray& name) {
    // Splitting at the line feed leaves a carriage return, which trimmed removes. The name must be
    // passed in lower case.
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}
} // namespace

StatusResponder::StatusResponder(QByteArray document, QByteArray token, bool closeAfterReply)
    : document_(std::move(document)), token_(std::move(token)), closeAfterReply_(closeAfterReply) {
    // Port 0 lets the system choose; baseUrl reports the choice.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections.
        while (QTcpSocket* socket = server_.nextPendingConnection())
            serve(socket);
    });
}

QString StatusResponder::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void StatusResponder::serve(QTcpSocket* socket) {
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    // Requests here are GETs without a body, so a request ends with its head.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        // A read may bring part of a head or several heads; whatever is incomplete stays in the
        // buffer for the next read.
        for (qsizetype end = buffer->indexOf("\r\n\r\n"); end >= 0;
             end = buffer->indexOf("\r\n\r\n")) {
            socket->write(replyTo(buffer->left(end)));
            buffer->remove(0, end + 4);
            if (closeAfterReply_) {
                // Closes only after the written reply has gone out.
                socket->disconnectFromHost();
                return;
            }
        }
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

QByteArray StatusResponder::replyTo(const QByteArray& head) const {
    // The space after the path keeps /status2 from matching.
    if (!head.startsWith("GET /status "))
        return response(404, "Not Found", R"({"error":"no such path"})", closeAfterReply_);
    if (headerValue(head, "x-tessil-token") != token_)
        return response(401, "Unauthorized", R"({"error":"bad token"})", closeAfterReply_);
    return response(200, "OK", document_, closeAfterReply_);
}
