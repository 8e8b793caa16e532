#include "app_state/app_state.h"

void AppState::woke() {
    if (supervisor_.stopped())
        return; // quitting or updating
    if (!client_) {
        // Nothing to poll yet: try at once to reach or start the service.
        supervisor_.nudge();
        return;
    }
    failedPolls_ = 0;
    lastPollError_.reset();
    _markReachable();
    if (!supervisor_.keepsStopping()) {
        fatal_.reset();
        fatalDetail_.reset();
    }
    pollTimer_ = clock_.startPeriodic(setup_.pollInterval, [this] { refresh(); });
    notify();
    // A retry waiting out a long backoff tries now instead; a good reconnect polls.
    if (supervisor_.retryPending())
        supervisor_.nudge();
    else
        refresh();
}
