#include "app_state/app_state.h"

#include "platform/preference_keys.h"

QCoro::Task<> AppState::stopForUpdate() {
    // The relaunched application shows its just-updated start-up.
    justUpdatedAt_ = clock_.now();
    _store(PreferenceKeys::updatedAtMs, justUpdatedAt_->toMSecsSinceEpoch());
    auto stopped = _stopService();
    co_await std::move(stopped);
    client_.reset();
}

QCoro::Task<> AppState::resumeAfterRefusedUpdate() {
    justUpdatedAt_.reset();
    try {
        setup_.preferences->clear(PreferenceKeys::updatedAtMs);
    } catch (...) {
        // A mark that stays only shows the just-updated start-up once too often.
    }
    auto again = init();
    co_await std::move(again);
}
