/*
 * Runs the cloud sign-in and keeps the account's memberships and seat connections in step with it.
 * The auth port reports changes to _onAuthChanged, which drops the lists when the session is over
 * and otherwise loads them anew. Both loads go through _listForSession, which ties an answer to
 * the token it was asked with. The lists are held as JSON and turned into records when they are
 * read.
 */
#include "app_state/app_state.h"

#include "auth/auth_port.h"
#include "worker/cloud_records.h"
#include "worker/seat_client.h"

#include <QPointer>

namespace {
// A code typed or pasted with blanks, commas or dashes between its digits.
QString digitsOf(const QString& code) {
    // "123 456" and "123-456" both become "123456". Only the digits 0 to 9 are kept, not those of
    // other scripts.
    QString digits;
    for (const QChar c : code)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

template <class Record> QList<QJsonObject> jsonOf(const QList<Record>& records) {
    QList<QJsonObject> objects;
    for (const Record& record : records)
        objects.append(record.json());
    return objects;
}

template <class Record> QList<Record> recordsOf(const QList<QJsonObject>& objects) {
    QList<Record> records;
    for (const QJsonObject& object : objects)
        records.append(Record(object));
    return records;
}
} // namespace

bool AppState::signedIn() const {
    return setup_.auth && setup_.auth->isSignedIn();
}

std::optional<QString> AppState::authEmail() const {
    return setup_.auth ? setup_.auth->email() : std::nullopt;
}

// A missing auth port or a failed request reaches the caller as an exception, unlike signOut,
// which runs through _guard.
QCoro::Task<> AppState::sendSignInCode(QString email) {
    const std::shared_ptr<AuthPort> auth = setup_.auth;
    if (!auth)
        throw TextError(QStringLiteral("this build has no cloud sign-in"));
    co_await auth->sendEmailOtp(email.trimmed());
}

QCoro::Task<> AppState::verifySignInCode(QString email, QString code) {
    const std::shared_ptr<AuthPort> auth = setup_.auth;
    if (!auth)
        throw TextError(QStringLiteral("this build has no cloud sign-in"));
    co_await auth->verifyEmailOtp(email.trimmed(), digitsOf(code));
    // Whatever was being said before the sign-in goes, together with its details and timer, so no
    // part of it is left behind.
    if (message_) {
        message_.reset();
        messageDetails_.reset();
        messageTimer_ = Timer();
    }
    notify();
}

QCoro::Task<> AppState::signOut() {
    const std::shared_ptr<AuthPort> auth = setup_.auth;
    if (!auth)
        co_return;
    auto action = [auth] { return auth->signOut(); };
    auto guarded = _guard(action, QStringLiteral("Signed out"));
    co_await std::move(guarded);
}

QCoro::Task<> AppState::signOutQuietly() {
    if (const std::shared_ptr<AuthPort> auth = setup_.auth) {
        try {
            co_await auth->signOut();
        } catch (...) {
            // Signing out on the way out of a dialog tells nobody about a failure.
        }
    }
    // Comes after a failure as well, so screens look at the session again in any case.
    notify();
}

QCoro::Task<> AppState::endSession(QString why) {
    // Without a session there is nothing to end, and no line is logged.
    if (!signedIn())
        co_return;
    log_(QStringLiteral("signed out: %1").arg(why));
    auto out = signOutQuietly();
    co_await std::move(out);
}

QCoro::Task<> AppState::_initSignIn() {
    const std::shared_ptr<AuthPort> auth = setup_.auth;
    if (!auth)
        co_return;
    try {
        co_await auth->init();
        // Set before the sign-out below, so a change reported by it is heard. The QPointer turns
        // the listener into a no-op once this object is gone, as the shared auth port may live
        // longer.
        auth->setChangeListener([self = QPointer<AppState>(this)] {
            if (self)
                self->_onAuthChanged();
        });
        // A session from before this start is ended: every run begins signed out.
        if (auth->isSignedIn())
            co_await auth->signOut();
    } catch (...) {
        // Start-up goes on whatever the auth service says.
    }
}

void AppState::_onAuthChanged() {
    if (!signedIn()) {
        // Emptied before notify(), so no screen redraws with the last account's data. The
        // connections go back to "not loaded", which is different from an empty list.
        memberships_.clear();
        seatConnections_.reset();
    }
    _loadAccount();
    notify();
}

void AppState::_loadAccount() {
    if (!signedIn())
        return;
    // Neither load is waited for. Each one tells the screens when its own list is in.
    loadMemberships();
    loadSeatConnections();
}

void AppState::_disposeSignIn() {
    if (setup_.auth)
        setup_.auth->dispose();
}

template <class Record>
QCoro::Task<std::optional<QList<QJsonObject>>>
AppState::_listForSession(QCoro::Task<QList<Record>> (SeatClient::*list)(QString)) {
    const std::shared_ptr<SeatClient> seats = setup_.seats;
    // Kept for the comparison after the wait: if the session was asked with one token and now has
    // another or none, the answer is dropped.
    const std::optional<QString> token = setup_.auth ? setup_.auth->accessToken() : std::nullopt;
    if (!seats || !token)
        co_return std::nullopt;
    std::optional<QList<Record>> records;
    std::exception_ptr failure;
    try {
        records = co_await ((*seats).*list)(*token);
    } catch (...) {
        failure = std::current_exception();
    }
    // An answer for a session that has ended since belongs to nobody shown now.
    if (setup_.auth->accessToken() != token)
        co_return std::nullopt;
    // Looked at only after the token check, so an error from an ended session is never said.
    if (failure) {
        sayError(failure);
        co_return std::nullopt;
    }
    co_return jsonOf(*records);
}

QCoro::Task<> AppState::loadMemberships() {
    std::optional<QList<QJsonObject>> list = co_await _listForSession(&SeatClient::listMemberships);
    // No list means no session, a failure or an outdated answer, and the memberships shown so far
    // stay as they are.
    if (!list)
        co_return;
    memberships_ = std::move(*list);
    notify();
}

QCoro::Task<> AppState::loadSeatConnections() {
    std::optional<QList<QJsonObject>> list = co_await _listForSession(&SeatClient::listConnections);
    if (!list)
        co_return;
    seatConnections_ = std::move(*list);
    notify();
}

// Returns true once the service has revoked the connection, even if the reload after it fails,
// because that reload says its own error.
QCoro::Task<bool> AppState::revokeSeatConnection(QString id) {
    const std::shared_ptr<SeatClient> seats = setup_.seats;
    const std::optional<QString> token = setup_.auth ? setup_.auth->accessToken() : std::nullopt;
    if (!seats || !token)
        co_return false;
    // The client and token are copied into the action, so a sign-out during the wait does not
    // change what was asked.
    auto revoking =
        _guard([seats, token = *token, id] { return seats->revokeConnection(token, id); },
               QStringLiteral("Connection revoked"));
    if (!co_await std::move(revoking))
        co_return false;
    auto reload = loadSeatConnections();
    co_await std::move(reload);
    co_return true;
}

QList<Membership> AppState::memberships() const {
    return recordsOf<Membership>(memberships_);
}

std::optional<QList<SeatConnection>> AppState::seatConnections() const {
    // Lets a screen tell connections that are not loaded yet from an account that has none.
    if (!seatConnections_)
        return std::nullopt;
    return recordsOf<SeatConnection>(*seatConnections_);
}
