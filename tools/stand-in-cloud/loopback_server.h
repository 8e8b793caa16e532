#pragma once

#include "../common/connection_limits.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QTcpServer>
#include <functional>

struct Request {
    QByteArray method;
    QString path;                          // without any query
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // The token of an "Authorization: Bearer …" header; empty without one.
    QByteArray bearer() const;
};

struct Reply {
    int status = 200;
    std::optional<QJsonObject> body; // none: an empty body
};

// What a handler throws to turn a request down: the status and the answer object.
struct Refusal {
    int status;
    QJsonObject body;
};

// A small HTTP/1.1 server on 127.0.0.1: one request per connection, answered by the handler.
class LoopbackServer : public QObject {
public:
    using Handler = std::function<Reply(const Request&)>;

    LoopbackServer(Handler handler, Clock& clock, ConnectionLimits::Settings limits = {});
    bool listen(quint16 port);
    QString url() const;
    QString errorString() const { return server_.errorString(); }

private:
    void serve(QTcpSocket* socket);

    Handler handler_;
    QTcpServer server_;
    ConnectionLimits limits_; // after server_: gone before the connections are
};
