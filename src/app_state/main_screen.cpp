#include "app_state.h"

#include "worker/errors.h"

std::shared_ptr<WorkerClient> AppState::_connected() const {
    if (!client_)
        throw TransportError(QStringLiteral("not connected to the service yet"));
    return client_;
}

AppState::Reply AppState::arm() {
    const int minutes = status_ ? status_->applyTtlMinutes() : TessilStatus().applyTtlMinutes();
    return _act([this] { return _connected()->arm(); },
                QStringLiteral("Control Mode on for %1 minutes").arg(minutes));
}

AppState::Reply AppState::disarm() {
    return _act([this] { return _connected()->disarm(); },
                QStringLiteral("Back to Safe Mode — reads only"));
}

AppState::Reply AppState::rateService(std::optional<int> rating) {
    return _act([this, rating] { return _connected()->rateService(rating); },
                rating ? std::optional(QStringLiteral("Thanks")) : std::nullopt);
}

AppState::Reply AppState::setAlertEmail(QString text) {
    const QString email = text.trimmed();
    return _act(
        [this, email] {
            return _connected()->setHost({{QStringLiteral("alert_email"), email}});
        },
        email.isEmpty() ? QStringLiteral("Warnings go to the church owner")
                        : QStringLiteral("Warnings address saved"));
}

void AppState::requestArmConfirm() {
    armConfirmRequested_ = true;
    notify();
}

void AppState::dismissResidentHint() {
    residentHintShown_ = false;
    notify();
}

QString AppState::warningsTo(const TessilStatus& status) const {
    const QString alert = status.alertEmail().trimmed();
    if (!alert.isEmpty())
        return alert;
    return ownerEmail_.value_or(QStringLiteral("the church owner"));
}
