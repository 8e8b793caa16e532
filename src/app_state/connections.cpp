/*
 * Runs the AI connection requests through _act, which holds busy, puts a failure on the message
 * line and fetches a fresh status before the caller gets its result.
 */
#include "app_state/app_state.h"

QCoro::Task<std::optional<QList<AiConnection>>> AppState::connections() {
    // _connected() is called inside the action so that its TransportError before the first
    // connection is caught in _wrap and said.
    return _act([this] { return _connected()->connections(); });
}

QCoro::Task<std::optional<ConnectorInfo>> AppState::connector() {
    return _act([this] { return _connected()->connector(); });
}

QCoro::Task<std::optional<AiConnection>> AppState::mint(QString name, bool apply) {
    return _act([this, name, apply] { return _connected()->mintConnection(name, apply); });
}

QCoro::Task<std::optional<bool>> AppState::revoke(QString id) {
    const QString failed = QStringLiteral("Couldn't revoke the connection.");
    auto revoking = _act([this, id] { return _connected()->revoke(id); }, std::nullopt, failed);
    // None matches neither check below: _wrap has already said that failure.
    const std::optional<bool> revoked = co_await std::move(revoking);
    // Said only when the service says it did: an answer without "revoked" is no revoke.
    if (revoked == true)
        say(QStringLiteral("Connection revoked"));
    else if (revoked == false)
        say(QStringLiteral("Couldn't revoke the connection; it may still have access."));
    co_return revoked;
}

bool AppState::openHelpPage(const QUrl& page) {
    return _openLink(page.toString());
}
