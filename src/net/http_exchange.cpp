#include "net/http_exchange.h"

#include "base/errors.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QThread>
#include <algorithm>

namespace {
// What Qt may hold of a body before we have taken it; the rest waits in the socket.
constexpr qint64 readBufferBytes = 64 * 1024;

// Resumes the exchange from the event loop once the reply has finished, never from inside
// the reply's own signals: what the caller does next must not run under Qt's feet.
struct Finished {
    QNetworkReply* reply;
    bool await_ready() const { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> h) {
        QObject::connect(
            reply, &QNetworkReply::finished, reply, [h] { h.resume(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}
};

// Reads the body as it arrives, so that no more than the cap is ever held.
class BodyReader {
public:
    BodyReader(QNetworkReply* reply, qint64 maxBytes) : reply_(reply), maxBytes_(maxBytes) {
        reply->setReadBufferSize(readBufferBytes);
        connection_ = QObject::connect(reply, &QIODevice::readyRead, reply, [this] { take(); });
    }
    ~BodyReader() { QObject::disconnect(connection_); }
    BodyReader(const BodyReader&) = delete;
    BodyReader& operator=(const BodyReader&) = delete;

    void take() {
        if (tooLarge_ || !reply_->isOpen())
            return;
        // Only what has arrived: a read of the whole allowance would allocate all of it first.
        body_ += reply_->read(std::min(reply_->bytesAvailable(), maxBytes_ + 1 - body_.size()));
        if (body_.size() > maxBytes_) {
            tooLarge_ = true;
            body_.clear();
            QMetaObject::invokeMethod(reply_, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    }
    bool tooLarge() const { return tooLarge_; }
    const QByteArray& body() const { return body_; }

private:
    QNetworkReply* reply_;
    qint64 maxBytes_;
    QMetaObject::Connection connection_;
    QByteArray body_;
    bool tooLarge_ = false;
};

// A request body that can be read once and never rewound. Qt's HTTP layer resends a request
// by itself when its connection closes before the reply, after rewinding the body; this body
// makes that resend fail instead, so the request is sent at most once.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override {
        return data_.size() - read_ + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return read_ == data_.size() && QIODevice::atEnd(); }

protected:
    qint64 readData(char* into, qint64 most) override {
        const qint64 n = std::min(most, data_.size() - read_);
        std::copy_n(data_.constData() + read_, n, into);
        read_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 read_ = 0;
};

// A pool of connections that is deleted from the event loop.
std::shared_ptr<QNetworkAccessManager> makeNetwork() {
    return std::shared_ptr<QNetworkAccessManager>(
        new QNetworkAccessManager, [](QNetworkAccessManager* network) {
            // After the event loop has ended there is nothing left to defer to.
            if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
                network->deleteLater();
            else
                delete network;
        });
}
} // namespace

HttpSession::HttpSession(Clock& clock) : clock_(clock), network_(makeNetwork()) {}

QNetworkAccessManager& HttpSession::oneShotNetwork() {
    if (!oneShot_)
        oneShot_ = makeNetwork();
    return *oneShot_;
}

Timer HttpSession::deadline(milliseconds limit, std::function<void()> expired) {
    const qint64 now = clock_.msecsSinceEpoch();
    const quint64 id = nextId_++;
    deadlines_.push_back({id, now + limit.count(), std::move(expired)});
    if (!timer_ || now + limit.count() < armedFor_)
        arm(now);
    return Timer([this, id] {
        std::erase_if(deadlines_, [id](const Deadline& d) { return d.id == id; });
        if (deadlines_.empty())
            timer_ = Timer();
    });
}

void HttpSession::arm(qint64 now) {
    if (deadlines_.empty()) {
        timer_ = Timer();
        return;
    }
    armedFor_ = std::min_element(deadlines_.begin(), deadlines_.end(), [](auto& a, auto& b) {
                    return a.due < b.due;
                })->due;
    timer_ = clock_.start(milliseconds(std::max<qint64>(0, armedFor_ - now)), [this] { fire(); });
}

void HttpSession::fire() {
    // The timer ran its whole span even if the wall clock was set back meanwhile.
    const qint64 now = std::max(clock_.msecsSinceEpoch(), armedFor_);
    std::vector<std::function<void()>> expired;
    std::erase_if(deadlines_, [&](Deadline& d) {
        if (d.due > now)
            return false;
        expired.push_back(std::move(d.expired));
        return true;
    });
    arm(now);
    for (const auto& end : expired)
        end();
}

void HttpSession::abortExchanges() {
    for (const auto& pool : {network_, oneShot_})
        if (pool)
            for (QNetworkReply* reply :
                 pool->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
                reply->abort();
}

QString decodeBody(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset;
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
        return QString::fromLatin1(body);
    }
    const QByteArray mime = contentType.split(';').value(0).trimmed().toLower();
    return mime == "application/json" ? QString::fromUtf8(body) : QString::fromLatin1(body);
}

QCoro::Task<HttpReply> httpExchange(std::shared_ptr<HttpSession> session, QNetworkRequest request,
                                    QByteArray verb, QByteArray body, milliseconds limit,
                                    qint64 maxBytes) {
    // A redirect is the answer, not a new address to send our token or bearer to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nullptr;
    if (verb == "GET") {
        reply = session->network().get(request);
    } else {
        request.setRawHeader("Connection", "close");
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* once = new OneShotBody(std::move(body));
        reply = session->oneShotNetwork().post(request, once);
        once->setParent(reply); // read until the reply has finished
    }
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    BodyReader reader(reply, maxBytes);
    bool timedOut = false;
    Timer deadline = session->deadline(limit, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    Finished finished{reply};
    co_await finished;
    deadline.cancel();
    reader.take();

    if (timedOut)
        throw TimeoutError(QStringLiteral("no reply within %1 s").arg(limit.count() / 1000.0));
    if (reader.tooLarge())
        throw TransportError(QStringLiteral("reply larger than %1 bytes").arg(maxBytes));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Errors below the content range are failures of the connection itself (a reset, a
    // truncated reply), even when a status line had already arrived.
    if (status == 0 || (reply->error() != QNetworkReply::NoError &&
                        reply->error() < QNetworkReply::ContentAccessDenied))
        throw TransportError(reply->errorString());
    co_return HttpReply{status, decodeBody(reader.body(), reply->rawHeader("Content-Type"))};
}
