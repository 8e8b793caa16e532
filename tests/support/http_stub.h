#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// A loopback HTTP server scripted per path, for testing clients against real sockets.
class HttpStub : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body = "{}";
        QByteArray contentType = "application/json";
        int delayMs = 0;        // answer only after this long
        bool hang = false;      // accept and never answer
        bool drop = false;      // close the connection without answering
        bool truncate = false;  // promise more body than is sent, then close
        bool endless = false;   // a chunked body that repeats `body` for as long as it is read
        bool keepAlive = false; // leave the connection open for the next request
        bool hangUp = false;    // close the connection in order, without answering
    };
    struct Request {
        QByteArray method;
        QByteArray path;                      // without the query
        QByteArray query;                     // after "?", if any
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit HttpStub(QObject* parent = nullptr);
    QUrl url() const; // http://127.0.0.1:PORT, no trailing slash

    void on(const QByteArray& methodAndPath, Reply reply) { replies_[methodAndPath] = reply; }
    void onJson(const QByteArray& methodAndPath, const QByteArray& json, int status = 200);
    const QList<Request>& requests() const { return requests_; }
    QList<Request> requestsTo(const QByteArray& path) const;
    int connections() const { return connections_; } // accepted so far

signals:
    void received(const HttpStub::Request& request);

private:
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    void sendEndless(QTcpSocket* socket, const Reply& reply);

    QTcpServer server_;
    QHash<QByteArray, Reply> replies_;
    QList<Request> requests_;
    int connections_ = 0;
};

Q_DECLARE_METATYPE(HttpStub::Reply)
