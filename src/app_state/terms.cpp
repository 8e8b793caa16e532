#include "app_state/app_state.h"

AppState::Reply AppState::acceptTerms() {
    // The version on offer when the operator accepted, not whatever a later poll brings.
    const int version = status_ ? status_->termsVersion() : 0;
    return _act([this, version] { return _connected()->acceptTerms(version); }, std::nullopt,
                QStringLiteral("Couldn't accept the terms."));
}

void AppState::deferTerms() {
    termsDeferred_ = true;
    notify();
}

void AppState::reviewTerms() {
    termsDeferred_ = false;
    notify();
}
