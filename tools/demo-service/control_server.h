#pragma once

#include "../common/connection_limits.h"
#include "http_message.h"

#include <QObject>
#include <QTcpServer>

class Clock;
class ServiceLog;

// The control interface's HTTP server on 127.0.0.1: checks the token on every request and hands
// the rest to its handler, whose answer may come later or never.
class ControlServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<Answer(const HttpRequest&)>;

    ControlServer(QByteArray token, Handler handler, Clock& clock, ServiceLog& log,
                  ConnectionLimits::Settings limits = {});
    bool listen(quint16 port);
    QString url() const;
    QString errorString() const { return server_.errorString(); }

private:
    void accept();

    QByteArray token_;
    Handler handler_;
    Clock& clock_;
    ServiceLog& log_;
    QTcpServer server_;
    ConnectionLimits limits_; // after server_: gone before the connections are
};

// Compares a presented secret with the real one in time that does not depend on where they differ.
bool sameSecret(QByteArrayView presented, QByteArrayView secret);
