#pragma once

#include "base/clock.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

class QNetworkAccessManager;

// One HTTP reply as received: the status and the body decoded to text.
struct HttpReply {
    int status = 0;
    QString text;
};

// The connection pool of one client and the deadlines of its exchanges under one timer, armed
// for the earliest. Every exchange in flight holds the session as well, so a client dropped
// mid-request never frees it under a reply; the pool is deleted from the event loop.
class HttpSession {
public:
    explicit HttpSession(Clock& clock);
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Keeps its connections open between exchanges, for requests that are safe to repeat.
    QNetworkAccessManager& network() const { return *network_; }
    // A pool of its own whose connections each serve one request: no request that must not be
    // sent twice rides on a kept-alive connection the server may just have closed.
    QNetworkAccessManager& oneShotNetwork();
    Clock& clock() const { return clock_; }

    // Calls `expired` once `limit` has passed, unless the returned timer is dropped first.
    Timer deadline(milliseconds limit, std::function<void()> expired);

    // Ends every exchange of the pool at once; each fails as a TransportError.
    void abortExchanges();

private:
    struct Deadline {
        quint64 id;
        qint64 due; // ms since the epoch on the session's clock
        std::function<void()> expired;
    };
    void arm(qint64 now);
    void fire();

    Clock& clock_;
    std::shared_ptr<QNetworkAccessManager> network_;
    std::shared_ptr<QNetworkAccessManager> oneShot_; // made on its first use
    std::vector<Deadline> deadlines_;
    quint64 nextId_ = 1;
    // Left armed for a later deadline when an earlier exchange ends; stopped once none is
    // left, so that an idle program is not woken for an exchange long answered.
    Timer timer_;
    qint64 armedFor_ = 0;
};

// Larger reply bodies are refused rather than read and parsed on the one thread; a call may
// set a smaller cap.
inline constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;

// One whole HTTP exchange with a deadline over request and complete reply, and no redirects.
// Only a GET may be sent again by the network layer when a connection drops; any other verb
// that loses its connection before the reply fails, since the server may have acted on it.
// Raises TimeoutError when the deadline passes and TransportError when no complete HTTP reply
// arrived (a reset, a truncated body, or one larger than maxBytes). The body text is decoded as
// UTF-8 for JSON without a charset, in the named charset when there is one, and as Latin-1
// otherwise.
QCoro::Task<HttpReply> httpExchange(std::shared_ptr<HttpSession> session, QNetworkRequest request,
                                    QByteArray verb, QByteArray body, milliseconds limit,
                                    qint64 maxBytes = maxReplyBytes);

QString decodeBody(const QByteArray& body, const QByteArray& contentType);
