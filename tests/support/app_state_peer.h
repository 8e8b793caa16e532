#pragma once

#include "app_state/app_state.h"

// The tests' way to AppState's private action wrapper, to run actions of their own through it.
struct AppStatePeer {
    template <class Action>
    static auto act(AppState& app, Action action, std::optional<QString> ok = std::nullopt) {
        return app._act(std::move(action), std::move(ok));
    }
};
