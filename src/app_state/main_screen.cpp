/*
 * Holds the main screen's actions: switching Control Mode on and off, rating the service, setting
 * the warnings address and handling the resident hint. Requests run through _act and call
 * _connected() inside the action, so a missing connection is raised there and not before.
 * Switching on takes two steps: requestArmConfirm only raises a flag if armUnavailable finds no
 * objection, and arm sends the request.
 */
#include "app_state/app_state.h"

#include "worker/errors.h"

#include <QRegularExpression>

// Throws instead of returning null, so callers can chain the request straight onto the result.
std::shared_ptr<WorkerClient> AppState::_connected() const {
    if (!client_)
        throw TransportError(QStringLiteral("not connected to the service yet"));
    return client_;
}

AppState::Reply AppState::arm() {
    // Without a status yet, the minutes come from a default TessilStatus.
    const int minutes = status_ ? status_->applyTtlMinutes() : TessilStatus().applyTtlMinutes();
    return _act([this] { return _connected()->arm(); },
                QStringLiteral("Control Mode on for %1").arg(controlModeSpan(minutes)),
                QStringLiteral("Couldn't switch to Control Mode."));
}

AppState::Reply AppState::disarm() {
    // Safe Mode asked for here is said as such, not as Control Mode ending by itself.
    ++disarming_;
    auto back = _act([this] { return _connected()->disarm(); },
                     QStringLiteral("Back to Safe Mode — reads only"),
                     QStringLiteral("Couldn't go back to Safe Mode."));
    std::optional<QJsonObject> reply = co_await std::move(back);
    // A count, not a flag, because requests can overlap: with two under way it goes from 2 to 1,
    // and the first to finish does not hide the second.
    --disarming_;
    co_return reply;
}

AppState::Reply AppState::rateService(std::optional<int> rating) {
    // Clearing the rating sends an empty value and gets no thanks.
    return _act([this, rating] { return _connected()->rateService(rating); },
                rating ? std::optional(QStringLiteral("Thanks")) : std::nullopt,
                QStringLiteral("Couldn't send the rating."));
}

AppState::Reply AppState::setAlertEmail(QString text) {
    const QString email = text.trimmed();
    // An empty text passes and is saved, which hands the warnings back to the church owner.
    if (!isWarningsAddress(email)) {
        say(notAnEmailText());
        co_return std::nullopt;
    }
    auto saving = _act(
        [this, email] {
            return _connected()->setHost({{QStringLiteral("alert_email"), email}});
        },
        email.isEmpty() ? QStringLiteral("Warnings go to the church owner")
                        : QStringLiteral("Warnings address saved"),
        QStringLiteral("Couldn't save the warnings address."));
    co_return co_await std::move(saving);
}

bool AppState::isWarningsAddress(const QString& text) {
    // One "@" between a name and a domain with a dot; no blanks anywhere. The mail server
    // has the last word; this catches what is plainly something else.
    static const QRegularExpression address(QStringLiteral("^[^\\s@]+@[^\\s@.]+(\\.[^\\s@.]+)+$"));
    // For the part after the "@", "b.c" passes, "b" fails for want of a dot, and "b..c" fails
    // because every piece between dots needs a character.
    const QString email = text.trimmed();
    return email.isEmpty() || (email.size() <= 254 && address.match(email).hasMatch());
}

QString AppState::notAnEmailText() {
    return QStringLiteral("That isn't an email address. Check it, or leave it blank.");
}

void AppState::requestArmConfirm() {
    if (const std::optional<QString> why = armUnavailable()) {
        say(*why);
        return;
    }
    armConfirmRequested_ = true;
    notify();
}

std::optional<QString> AppState::armUnavailable() const {
    const QString cannot = QStringLiteral("Control Mode can't be switched on now — %1");
    // Has to come first, since the checks below dereference status_. The first objection found is
    // the one told.
    if (!serviceAnswering())
        return cannot.arg(QStringLiteral("the Tessil service isn't answering."));
    if (!status_->canApply())
        return cannot.arg(QStringLiteral("this console stays in Safe Mode."));
    if (!status_->ready())
        return cannot.arg(QStringLiteral("the console isn't ready."));
    return std::nullopt;
}

void AppState::dismissResidentHint() {
    residentHintShown_ = false;
    notify();
}

// The address set for warnings wins, then the owner's own, then plain words when neither is known.
QString AppState::warningsTo(const TessilStatus& status) const {
    const QString alert = status.alertEmail().trimmed();
    if (!alert.isEmpty())
        return alert;
    return ownerEmail_.value_or(QStringLiteral("the church owner"));
}
