#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A loopback HTTP server that answers GET /status with one fixed document, as the service does:
// over kept-alive connections, or closing each one after its reply.
class StatusResponder : public QObject {
public:
    StatusResponder(QByteArray document, QByteArray token, bool closeAfterReply);

    bool listening() const { return server_.isListening(); }
    QString baseUrl() const; // http://127.0.0.1:PORT

private:
    void serve(QTcpSocket* socket);
    QByteArray replyTo(const QByteArray& head) const;

    QTcpServer server_;
    QByteArray document_;
    QByteArray token_;
    bool closeAfterReply_;
};
