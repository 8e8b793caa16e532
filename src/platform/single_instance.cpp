#include "platform/single_instance.h"

#include "platform/app_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Where this user's settings live: each such place is a Tessil of its own (a demo run with a
// home of its own beside an installed Tessil starts its own copy).
QString configurationFolder(const QProcessEnvironment& env) {
    const QString config = env.value(u"XDG_CONFIG_HOME"_s);
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return QDir::cleanPath(config);
    return QDir::cleanPath(env.value(u"HOME"_s, QDir::homePath()) + u"/.config"_s);
}

QString runtimeFolder(const QProcessEnvironment& env) {
    const QString runtime = env.value(u"XDG_RUNTIME_DIR"_s);
    // A relative value is ignored, as the base directory rules say.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime;
    const QString platform = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return platform.isEmpty() ? QDir::tempPath() : platform;
}
} // namespace

SingleInstance::SingleInstance(QString socketPath, Clock& clock, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)), clock_(clock) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath(const QProcessEnvironment& env) {
    // A short mark of the configuration folder keeps the path well inside a socket's limit.
    const QByteArray mark =
        QCryptographicHash::hash(configurationFolder(env).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(8);
    return u"%1/tessil-%2-%3.socket"_s.arg(runtimeFolder(env))
        .arg(::getuid())
        .arg(QString::fromLatin1(mark));
}

QByteArray SingleInstance::encode(const QStringList& arguments) {
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) +
           '\n';
}

std::optional<QStringList> SingleInstance::decode(const QByteArray& line) {
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments.append(value.toString());
    }
    return arguments;
}

bool SingleInstance::claim(const QStringList& arguments) {
    if (handOver(arguments))
        return false;
    listen();
    return true;
}

bool SingleInstance::handOver(const QStringList& arguments) {
    // Two launches at the same moment must not both find nobody and both listen; a holder
    // that is stuck is not waited for beyond the time one hand-over may take.
    deciding_ = std::make_unique<QLockFile>(socketPath_ + u".lock"_s);
    deciding_->tryLock(int(peerLimit.count()) * 2);
    if (!_handOver(arguments))
        return false;
    deciding_.reset();
    return true;
}

bool SingleInstance::_handOver(const QStringList& arguments) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(int(peerLimit.count()))) {
        // Nobody is there (said at once), or a copy is there but too busy to accept: it cannot
        // be given the launch, so this copy runs instead of ending unseen.
        if (socket.state() == QLocalSocket::ConnectingState)
            appLog(u"a running copy of Tessil did not answer; this launch starts instead"_s);
        return false;
    }
    socket.write(encode(arguments));
    socket.waitForBytesWritten(int(peerLimit.count()));
    // A running copy hangs up once it has read the launch. One that keeps the line open without
    // reading (stopped, frozen, or not Tessil at all) never took it.
    if (!socket.waitForDisconnected(int(peerLimit.count()))) {
        appLog(u"a running copy of Tessil did not take this launch within a second; this launch "
               "starts instead"_s);
        return false;
    }
    appLog(u"Tessil is already running; this launch was handed to it"_s);
    return true;
}

void SingleInstance::listen() {
    // Nobody answered, so a socket file left here is a crashed copy's.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::_accept);
    // Without the socket this copy still runs; later launches then run beside it.
    if (!server_->listen(socketPath_))
        appLog(u"cannot listen for later launches at %1: %2"_s.arg(socketPath_,
                                                                   server_->errorString()));
    deciding_.reset();
}

void SingleInstance::_accept() {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        peer->setReadBufferSize(maxMessageBytes);
        deadlines_.emplace(peer, clock_.start(peerLimit, [this, peer] { _drop(peer); }));
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { _read(peer); });
        connect(peer, &QLocalSocket::disconnected, this, [this, peer] {
            _read(peer);
            _drop(peer);
        });
        _read(peer); // bytes may have come with the connection
    }
}

void SingleInstance::_read(QLocalSocket* peer) {
    if (!deadlines_.count(peer))
        return; // already dropped
    const qsizetype end = peer->peek(maxMessageBytes).indexOf('\n');
    if (end < 0) {
        if (peer->bytesAvailable() >= maxMessageBytes)
            _drop(peer);
        return;
    }
    const std::optional<QStringList> arguments = decode(peer->read(end + 1));
    _drop(peer); // one message per launch; hanging up tells the launch it was taken
    if (!arguments) {
        appLog(u"ignored a malformed message from a later launch"_s);
        return;
    }
    // A flood of launches (a script gone wrong) must neither keep the window jumping nor fill
    // the log: past a few a second, launches are taken and let go.
    const qint64 now = clock_.msecsSinceEpoch();
    if (now - windowStart_ >= 1000) {
        windowStart_ = now;
        if (ignored_ > 0)
            appLog(u"ignored %1 later launches that came too fast"_s.arg(ignored_));
        servedInWindow_ = 0;
        ignored_ = 0;
    }
    if (servedInWindow_ >= maxLaunchesPerSecond) {
        ++ignored_;
        return;
    }
    ++servedInWindow_;
    emit launched(*arguments);
}

void SingleInstance::_drop(QLocalSocket* peer) {
    if (deadlines_.erase(peer) == 0)
        return;
    peer->disconnect(this);
    peer->abort();
    peer->deleteLater();
}
