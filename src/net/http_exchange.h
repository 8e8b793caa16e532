#pragma once

#include "platform/clock.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// One HTTP reply as received: the status and the body decoded to text.
struct HttpReply {
    int status = 0;
    QString text;
};

// The connection pool of one client. Every exchange in flight holds it as well, so a client
// dropped mid-request never frees it under a reply; it is deleted from the event loop.
std::shared_ptr<QNetworkAccessManager> makeNetwork();

// Ends every exchange of the pool at once; each fails as a TransportError.
void abortExchanges(QNetworkAccessManager& network);

// Larger reply bodies are refused rather than read and parsed on the one thread; a call may
// set a smaller cap.
inline constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;

// One whole HTTP exchange with a deadline over request and complete reply, and no redirects.
// Raises TimeoutError when the deadline passes and TransportError when no complete HTTP reply
// arrived (a reset, a truncated body, or one larger than maxBytes). The body text is decoded as
// UTF-8 for JSON without a charset, in the named charset when there is one, and as Latin-1
// otherwise.
QCoro::Task<HttpReply> httpExchange(std::shared_ptr<QNetworkAccessManager> network,
                                    QNetworkRequest request, QByteArray verb, QByteArray body,
                                    milliseconds limit, Clock& clock,
                                    qint64 maxBytes = maxReplyBytes);

QString decodeBody(const QByteArray& body, const QByteArray& contentType);
