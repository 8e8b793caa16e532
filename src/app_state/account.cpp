/*
 * Answers questions about campus membership and runs the account actions of the signed-in person:
 * claiming the campus, reading people and computers, handing over control. The lists come from the
 * service through _connected(); a failure there is logged and becomes an empty answer, not an
 * exception. Claiming and handing over run inside _guard and _act, which receive the action
 * together with its closing text.
 */
#include "app_state/app_state.h"

#include "auth/auth_port.h"
#include "worker/cloud_records.h"
#include "worker/seat_client.h"

#include <algorithm>

namespace {
// A claim code of the service is proof of standing at the console; anything else it may answer
// is never passed on to the cloud.
QCoro::Task<Membership> claimWithCode(std::shared_ptr<WorkerClient> client,
                                      std::shared_ptr<SeatClient> seats, QString token) {
    // The arguments came in by value, so the coroutine frame owns the client, the seats and the
    // token across both awaits.
    auto asked = client->claimCode();
    const QString code = asText(co_await std::move(asked), QStringLiteral("claim_code"));
    if (!code.startsWith(QLatin1String("vqc_")))
        throw TextError(QStringLiteral("The console did not return a claim code"));
    auto claimed = seats->claimCampus(token, code);
    co_return co_await std::move(claimed);
}

// The owner's address: their e-mail, else a name that is an address.
std::optional<QString> ownerAddress(const SeatUsers& people) {
    // Held in a local so that the iterators and the owner found stay valid to the end of the
    // function.
    const QList<SeatUser> users = people.users();
    const auto owner = std::find_if(users.begin(), users.end(), [](const SeatUser& user) {
        return user.role() == QLatin1String("owner");
    });
    if (owner == users.end())
        return std::nullopt;
    // An e-mail that is present wins, even over a name with an @. A name without one, such as
    // "Ann", gives no address.
    if (const std::optional<QString> email = owner->email())
        return email;
    if (owner->name().contains(QLatin1Char('@')))
        return owner->name();
    return std::nullopt;
}
} // namespace

// While the campus is unknown (no status yet, or an empty slug) one membership is enough, active
// or not. Once the slug is known, the same seat must be active and carry that slug.
bool AppState::memberOfCurrentCampus() const {
    const QString slug = status_ ? status_->campusSlug() : QString();
    const QList<Membership> seats = memberships();
    if (slug.isEmpty())
        return !seats.isEmpty();
    return std::any_of(seats.begin(), seats.end(), [&slug](const Membership& seat) {
        return seat.seatActive() && seat.campusSlug() == slug;
    });
}

QCoro::Task<std::optional<Membership>> AppState::claimCampus() {
    const std::shared_ptr<SeatClient> seats = setup_.seats;
    const std::optional<QString> token = setup_.auth ? setup_.auth->accessToken() : std::nullopt;
    if (!seats || !token)
        co_return std::nullopt;
    auto claiming =
        _guard([this, seats, token = *token] { return claimWithCode(_connected(), seats, token); },
               QStringLiteral("You are now the campus owner"));
    std::optional<Membership> claimed = co_await std::move(claiming);
    // Only a successful claim changes the memberships, and the reload is awaited so that the
    // caller resumes after it.
    if (claimed) {
        auto reload = loadMemberships();
        co_await std::move(reload);
    }
    co_return claimed;
}

QCoro::Task<> AppState::loadOwnerEmail() {
    auto asked = users();
    // No value means the list could not be read, so the last known address stays. A list that was
    // read but names no owner address clears it.
    const std::optional<SeatUsers> people = co_await std::move(asked);
    if (!people)
        co_return;
    const std::optional<QString> address = ownerAddress(*people);
    if (address == ownerEmail_)
        co_return;
    ownerEmail_ = address;
    notify();
}

QCoro::Task<std::optional<SeatUsers>> AppState::users() {
    try {
        auto asked = _connected()->users();
        co_return co_await std::move(asked);
    } catch (...) {
        log_(QStringLiteral("people: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// A failure gives an empty list, so callers cannot tell it from a campus without computers;
// users() keeps the two apart.
QCoro::Task<QList<ChurchComputer>> AppState::computers() {
    try {
        auto asked = _connected()->computers();
        co_return co_await std::move(asked);
    } catch (...) {
        log_(QStringLiteral("computers: ") + errorText(std::current_exception()));
    }
    co_return QList<ChurchComputer>();
}

QCoro::Task<> AppState::setController(QString userId) {
    auto handing = _act([this, userId] { return _connected()->setController(userId); },
                        QStringLiteral("Control handed over"));
    co_await std::move(handing);
}

bool AppState::openAccountPage(const QString& link) {
    return _openLink(accountLink(link));
}
