/*
 * Sends one GET or POST and hands back the status with the body as text, or throws. While the
 * coroutine waits, a deadline timer and a size check on the downloaded bytes can each set a flag
 * and abort the reply, which ends the wait. Afterwards the flags are read first, then the
 * connection errors, and what remains goes through decodeBody() with its Content-Type.
 */
#include "worker/http_exchange.h"

#include "worker/errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <qcoro/qcoronetworkreply.h>

namespace {
// Larger replies are cut off rather than read and parsed on the one thread.
constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;
} // namespace

QString decodeBody(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset;
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        // The name is matched in any case and quotes are dropped: `Charset="utf-8"` gives utf-8.
        // If several are named, the last wins.
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
        // A charset Qt has no decoder for falls back to Latin-1, even when the body is JSON.
        return QString::fromLatin1(body);
    }
    const QByteArray mime = contentType.split(';').value(0).trimmed().toLower();
    return mime == "application/json" ? QString::fromUtf8(body) : QString::fromLatin1(body);
}

QCoro::Task<HttpReply> httpExchange(std::shared_ptr<QNetworkAccessManager> network,
                                    QNetworkRequest request, QByteArray verb, QByteArray body,
                                    milliseconds limit, Clock& clock) {
    // A redirect is the answer, not a new address to send our token or bearer to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = verb == "GET" ? network->get(request) : network->post(request, body);
    // Frees the reply on the throwing paths too. The coroutine may resume inside one of the
    // reply's own signals, so deletion has to wait for the event loop.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    bool timedOut = false;
    bool tooLarge = false;
    // The flag is set before abort(), because abort() can finish the reply at once and resume the
    // code that reads it.
    Timer deadline = clock.start(limit, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, &tooLarge](qint64 received, qint64) {
                         if (received > maxReplyBytes) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    co_await reply;
    deadline.cancel();
    QObject::disconnect(reply, &QNetworkReply::downloadProgress, reply, nullptr);

    // An abort also leaves an error on the reply, so both flags must be tested before the general
    // error check, which would otherwise hide the cause.
    if (timedOut)
        throw TimeoutError(QStringLiteral("no reply within %1 s").arg(limit.count() / 1000.0));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge)
        throw TransportError(QStringLiteral("reply larger than %1 bytes").arg(maxReplyBytes));
    // Errors below the content range are failures of the connection itself (a reset, a
    // truncated reply), even when a status line had already arrived.
    if (status == 0 || (reply->error() != QNetworkReply::NoError &&
                        reply->error() < QNetworkReply::ContentAccessDenied))
        throw TransportError(reply->errorString());
    // A 404 or 500 arrives here as an ordinary reply, since its Qt error lies in or above the
    // content range; the caller judges the status.
    co_return HttpReply{status, decodeBody(reply->readAll(), reply->rawHeader("Content-Type"))};
}
