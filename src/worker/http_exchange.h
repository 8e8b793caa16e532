#pragma once

#include "platform/clock.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// One HTTP reply as received: the status and the body decoded to text.
struct HttpReply {
    int status = 0;
    QString text;
};

// One whole HTTP exchange with a deadline over request and complete reply. Raises TimeoutError
// when the deadline passes and TransportError when no HTTP reply arrived at all.
// The body text is decoded as UTF-8 for JSON without a charset, in the named charset when
// there is one, and as Latin-1 otherwise.
QCoro::Task<HttpReply> httpExchange(std::shared_ptr<QNetworkAccessManager> network,
                                    QNetworkRequest request, QByteArray verb, QByteArray body,
                                    milliseconds limit, Clock& clock);

QString decodeBody(const QByteArray& body, const QByteArray& contentType);
