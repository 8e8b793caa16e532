#pragma once

#include "worker/models.h"

#include <QDateTime>
#include <chrono>
#include <optional>

// Why a downloaded update may not install now.
enum class UpdateHold { noStatus, inServiceWindow, listening, controlMode, serviceSoon };

// One hold, or none when the update may install.
class UpdateDecision {
public:
    UpdateDecision() = default;
    explicit UpdateDecision(UpdateHold hold) : hold_(hold) {}

    bool allowed() const { return !hold_; }
    std::optional<UpdateHold> hold() const { return hold_; }
    // "allowed", or "held: " and the hold's name.
    QString text() const;
    bool operator==(const UpdateDecision&) const = default;

private:
    std::optional<UpdateHold> hold_;
};

QString holdName(UpdateHold hold);

// An update never installs while the service could be needed: during or shortly before a
// service window, while listening, in Control Mode, or before anything is known.
class UpdateGate {
public:
    explicit UpdateGate(std::chrono::seconds window = std::chrono::seconds(3600))
        : window_(window) {}

    UpdateDecision decide(const std::optional<TessilStatus>& status, const QDateTime& now) const;

private:
    std::chrono::seconds window_;
};
