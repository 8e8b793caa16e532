/*
 * Sends GET /status with the token when started and on each timer tick, and turns the answer into
 * one line of text, emitted through described. A failed request also yields a line, so the window
 * doesn't keep showing an old status.
 */
#include "status_poll.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace {
QString describeStatus(const QJsonObject& status) {
    const QJsonObject arming = status.value(QStringLiteral("arming")).toObject();
    const QString state = status.value(QStringLiteral("state")).toString();
    // A missing mode reads as an empty string and so counts as Safe Mode too.
    if (arming.value(QStringLiteral("mode")).toString() != QStringLiteral("APPLY"))
        return QStringLiteral("Safe Mode, console %1").arg(state);
    return QStringLiteral("Control Mode for %1 s more, console %2")
        .arg(arming.value(QStringLiteral("apply_remaining_s")).toInt())
        .arg(state);
}
} // namespace

StatusPoll::StatusPoll(const QString& baseUrl, const QString& token,
                       std::chrono::milliseconds interval)
    : url_(baseUrl + QStringLiteral("/status")), token_(token.toUtf8()) {
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &StatusPoll::poll);
}

void StatusPoll::start() {
    // The timer first fires after a full interval, so the first request is made here.
    poll();
    timer_.start();
}

void StatusPoll::poll() {
    QNetworkRequest request(url_);
    request.setRawHeader("X-Tessil-Token", token_);
    QNetworkReply* reply = network_.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { read(reply); });
}

void StatusPoll::read(QNetworkReply* reply) {
    // Scheduled before the early return so both paths free the reply; deletion waits because its
    // own signal is still running.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit described(QStringLiteral("The service can't be reached."));
        return;
    }
    emit described(describeStatus(QJsonDocument::fromJson(reply->readAll()).object()));
}
