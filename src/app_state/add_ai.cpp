/*
 * Makes connect links and uses the code inside them to connect the person's AI, or to ask for a
 * seat when they have none. Each flow checks for a seat client and an access token first, then
 * gets a code through _connectLink, which also registers it as a secret for the log. connectMyAi
 * remembers its code in joinCode_, and askToJoin starts from that one. Failures come back as an
 * AddAiResult or as no value, not as exceptions.
 */
#include "app_state/app_state.h"

#include "auth/auth_port.h"
#include "auth/cloud_settings.h"
#include "platform/app_log.h"
#include "worker/add_ai_result.h"
#include "worker/cloud_records.h"
#include "worker/seat_client.h"
#include "worker/seat_error.h"

#include <QUrl>
#include <QUrlQuery>

namespace {
QString cantMakeLinkText() {
    return QStringLiteral("This computer couldn't make a link just now. Try again in a moment.");
}

// The church's name in a refusal: a text that is not blank, trimmed.
std::optional<QString> churchIn(const QJsonObject& body) {
    const std::optional<QString> church = stringMember(body, QStringLiteral("church"));
    if (!church || church->trimmed().isEmpty())
        return std::nullopt;
    return church->trimmed();
}

// The connect code: the link's query field "c"; empty when it has none.
QString codeOf(const QString& link) {
    // Fully decoded, so a "%2B" in the link comes back as "+". A field "c" without a value also
    // gives an empty text, which is why callers test for that too.
    return QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("c"), QUrl::FullyDecoded);
}

// Only "no_seat" carries details from the body, the church and a pending request. Codes not listed
// here end in the general "try again" text.
AddAiResult refusalOutcome(const SeatError& refusal) {
    const QString code = refusal.error();
    if (code == QLatin1String("no_seat"))
        return AddAiNotOnTeam{churchIn(refusal.body()), true, false,
                              stringMember(refusal.body(), QStringLiteral("pending_request"))};
    if (code == QLatin1String("membership_required"))
        return AddAiNotOnTeam{std::nullopt, false, true, std::nullopt};
    if (code == QLatin1String("auth_required"))
        return AddAiFailed{AddAiFailed::signInRanOut()};
    return AddAiFailed{QStringLiteral("We couldn't make your link just now. Try again.")};
}
} // namespace

QString AppState::accountOrigin() const {
    return CloudSettings::fromBuild(setup_.environment).accountOrigin;
}

QString AppState::accountLink(const QString& link) const {
    const QString base =
        setup_.environment.value(QStringLiteral("VQTESSIL_ACCOUNT_BASE")).trimmed();
    if (setup_.environment.value(QStringLiteral("VQTESSIL_PREVIEW")) != QLatin1String("1"))
        return link;
    // Only a bare https origin: no path, no trailing slash.
    if (!base.startsWith(QLatin1String("https://")) || base.indexOf(QLatin1Char('/'), 8) != -1)
        return link;
    const QString origin = accountOrigin();
    // The slash belongs to the comparison: without it, a host whose name merely begins with the
    // origin would match too. mid() below then keeps that slash, so origin + "/join" becomes base
    // + "/join".
    if (origin.isEmpty() || !link.startsWith(origin + QLatin1Char('/')))
        return link;
    return base + link.mid(origin.size());
}

// A failed call and a reply without "connect_url" look the same to the callers: no link. The code
// is registered as a secret before the link is handed on.
QCoro::Task<std::optional<QString>> AppState::_connectLink() {
    std::optional<QString> link;
    try {
        link = stringMember(co_await _connected()->connectCode(), QStringLiteral("connect_url"));
    } catch (...) {
        co_return std::nullopt; // the callers offer to try again
    }
    if (link) {
        // Its code lets whoever holds it ask for a seat here: no log line shows it.
        const QString code = codeOf(*link);
        if (!code.isEmpty())
            AppLog::instance().addSecret(code);
    }
    co_return link;
}

QCoro::Task<std::optional<QString>> AppState::connectUrl() {
    const std::optional<QString> link = co_await _connectLink();
    if (!link)
        co_return std::nullopt;
    co_return accountLink(*link);
}

QCoro::Task<std::optional<QString>> AppState::_freshConnectCode() {
    const std::optional<QString> link = co_await _connectLink();
    // A missing link becomes an empty query without "c", so the check below covers both cases and
    // *link has a value after it. The code returned can still be empty.
    const QUrlQuery query{QUrl(link.value_or(QString()))};
    if (!query.hasQueryItem(QStringLiteral("c")))
        co_return std::nullopt;
    co_return codeOf(*link);
}

QCoro::Task<AddAiResult> AppState::connectMyAi() {
    const std::shared_ptr<SeatClient> seats = setup_.seats;
    const std::optional<QString> token = setup_.auth ? setup_.auth->accessToken() : std::nullopt;
    if (!seats || !token)
        co_return AddAiFailed{AddAiFailed::signInRanOut()};
    const std::optional<QString> code = co_await _freshConnectCode();
    // Remembered before the call, whatever its result, so that a refusal for want of a seat can be
    // followed by askToJoin with the same code. Without a new code the old one is forgotten.
    joinCode_ = code;
    if (!code || code->isEmpty())
        co_return AddAiFailed{cantMakeLinkText()};
    // Filled only when connect returns; both handlers leave the function, so *made has a value at
    // the end.
    std::optional<AiConnection> made;
    try {
        made = co_await seats->connect(*token, *code);
    } catch (const SeatError& refusal) {
        co_return refusalOutcome(refusal);
    } catch (...) {
        co_return AddAiFailed{
            QStringLiteral("Can't reach Tessil right now. Check the internet and try again.")};
    }
    // The connections are loaded again before success is reported, so that the caller resumes
    // after the list was refreshed.
    auto reload = loadSeatConnections();
    co_await std::move(reload);
    co_return AddAiOk{*made};
}

QCoro::Task<std::optional<JoinRequest>> AppState::askToJoin() {
    const std::shared_ptr<SeatClient> seats = setup_.seats;
    const std::optional<QString> token = setup_.auth ? setup_.auth->accessToken() : std::nullopt;
    if (!seats || !token)
        co_return std::nullopt;
    std::optional<QString> code = joinCode_;
    if (!code || code->isEmpty())
        code = co_await _freshConnectCode(); // not remembered: connect did not use it
    if (!code || code->isEmpty())
        co_return std::nullopt;
    // co_await is not allowed inside a catch handler, so the handler only notes the expiry and the
    // second attempt follows after it.
    bool expired = false;
    try {
        co_return co_await seats->joinRequest(*token, *code);
    } catch (const SeatError& refusal) {
        expired = refusal.error() == QLatin1String("expired");
    } catch (...) {
    }
    // Only an expired code earns a second attempt, and only one. Other refusals and an unreachable
    // service end here.
    if (!expired)
        co_return std::nullopt;
    // The code ran out while the person read the page: once more with a fresh one.
    const std::optional<QString> fresh = co_await _freshConnectCode();
    if (!fresh || fresh->isEmpty())
        co_return std::nullopt;
    // Replaces the expired code, so that a later request starts from this one.
    joinCode_ = fresh;
    try {
        co_return co_await seats->joinRequest(*token, *fresh);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Shared by joinStatus and joinCancel, which differ only in the member function called. The id is
// taken by value and the client held in a local, so both last across the await.
QCoro::Task<std::optional<JoinRequest>>
AppState::_joinAction(QCoro::Task<JoinRequest> (SeatClient::*action)(QString, QString),
                      QString id) {
    const std::shared_ptr<SeatClient> seats = setup_.seats;
    const std::optional<QString> token = setup_.auth ? setup_.auth->accessToken() : std::nullopt;
    if (!seats || !token)
        co_return std::nullopt;
    try {
        // shared_ptr has no ->* operator, hence the dereference before .* is applied.
        co_return co_await ((*seats).*action)(*token, id);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<JoinRequest>> AppState::joinStatus(QString id) {
    return _joinAction(&SeatClient::joinStatus, std::move(id));
}

QCoro::Task<std::optional<JoinRequest>> AppState::cancelJoin(QString id) {
    return _joinAction(&SeatClient::joinCancel, std::move(id));
}
