#pragma once

// Shared by both stand-in servers: the cloud and the demo service's control interface.

#include "base/clock.h"

#include <QHash>
#include <QObject>
#include <QTcpSocket>
#include <list>
#include <optional>

// Keeps a server's connections in bounds as a real server does, so that a crowd of idle clients
// cannot use up its file descriptors (at the limit, accept() fails and the listener spins): a
// connection without a request under way is closed once it has been idle for the idle timeout,
// and at the cap a newcomer takes the place of the connection idle longest, or is closed at once
// when every connection has a request under way.
class ConnectionLimits : public QObject {
public:
    struct Settings {
        milliseconds idleTimeout{30'000};
        int maxConnections = 256;
    };

    ConnectionLimits(Clock& clock, Settings settings) : clock_(clock), settings_(settings) {}

    // Takes on a new connection, idle until its first request is complete, and deletes it once
    // it is disconnected. False: it was closed at once.
    bool admit(QTcpSocket* socket) {
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        if (open_.size() >= settings_.maxConnections) {
            if (idle_.empty()) {
                socket->abort();
                return false;
            }
            close(idle_.front().socket);
        }
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { forget(socket); });
        open_.insert(socket, std::nullopt);
        idle(socket);
        return true;
    }

    // A complete request is being answered: no idle limit until it is.
    void busy(QTcpSocket* socket) {
        const auto entry = open_.find(socket);
        if (entry != open_.end() && *entry)
            idle_.erase(*std::exchange(*entry, std::nullopt));
    }

    // The connection waits for its next request, or for its closing to finish.
    void idle(QTcpSocket* socket) {
        const auto entry = open_.find(socket);
        if (entry == open_.end())
            return;
        if (*entry)
            idle_.erase(**entry);
        idle_.push_back(
            {socket, clock_.start(settings_.idleTimeout, [this, socket] { close(socket); })});
        *entry = std::prev(idle_.end());
    }

private:
    struct Idle {
        QTcpSocket* socket;
        Timer timeout;
    };
    using IdleList = std::list<Idle>;

    void close(QTcpSocket* socket) {
        forget(socket);
        socket->abort(); // no lingering to flush answers an idle client does not read
    }

    void forget(QTcpSocket* socket) {
        const auto entry = open_.find(socket);
        if (entry == open_.end())
            return;
        if (*entry)
            idle_.erase(**entry);
        open_.erase(entry);
    }

    Clock& clock_;
    Settings settings_;
    IdleList idle_;                                              // idle longest first
    QHash<QTcpSocket*, std::optional<IdleList::iterator>> open_; // none: a request is under way
};
