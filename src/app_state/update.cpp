#include "app_state.h"

QCoro::Task<> AppState::stopForUpdate() {
    supervisor_.stop();
    // The relaunched application shows its just-updated start-up.
    justUpdatedAt_ = clock_.now();
    _store(QStringLiteral("updated_at_ms"), justUpdatedAt_->toMSecsSinceEpoch());
    pollTimer_ = Timer();
    if (const std::shared_ptr<WorkerClient> client = client_) {
        // Polls still waiting must not hold the connections the quit request needs.
        client->abortCalls();
        try {
            co_await client->quit(quitLimit);
        } catch (...) {
            // The service may already be gone; it is released below either way.
        }
    }
    if (proc_)
        co_await proc_->dispose(client_);
    client_.reset();
}
