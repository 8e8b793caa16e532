/*
 * Decides whether an update may install at a given moment and names the reason when it may not.
 * decide tests the holds in a fixed order and returns the first that applies, so a decision
 * carries one reason even when several hold.
 */
#include "update/update_gate.h"

#include "base/json_read.h"

QString holdName(UpdateHold hold) {
    switch (hold) {
    case UpdateHold::noStatus:
        return QStringLiteral("noStatus");
    case UpdateHold::inServiceWindow:
        return QStringLiteral("inServiceWindow");
    case UpdateHold::listening:
        return QStringLiteral("listening");
    case UpdateHold::controlMode:
        return QStringLiteral("controlMode");
    case UpdateHold::serviceSoon:
        break;
    }
    // serviceSoon leaves the switch by break, so that every path returns a name.
    return QStringLiteral("serviceSoon");
}

QString UpdateDecision::text() const {
    return hold_ ? QStringLiteral("held: ") + holdName(*hold_) : QStringLiteral("allowed");
}

UpdateDecision UpdateGate::decide(const std::optional<TessilStatus>& status,
                                  const QDateTime& now) const {
    if (!status)
        return UpdateDecision(UpdateHold::noStatus);
    const QJsonObject schedule = status->schedule();
    if (isTrue(schedule, QStringLiteral("in_window")))
        return UpdateDecision(UpdateHold::inServiceWindow);
    if (status->captureActive())
        return UpdateDecision(UpdateHold::listening);
    if (status->armed())
        return UpdateDecision(UpdateHold::controlMode);
    // A start that is missing, unreadable or past holds nothing.
    const QDateTime next =
        QDateTime::fromString(jsonText(schedule, QStringLiteral("next_window_start")), Qt::ISODate);
    if (next.isValid()) {
        const qint64 ahead = now.msecsTo(next);
        // With the default window of 3600 s, a start 59 minutes ahead holds; one exactly 60
        // minutes ahead does not.
        if (ahead > 0 && ahead < std::chrono::milliseconds(window_).count())
            return UpdateDecision(UpdateHold::serviceSoon);
    }
    return {};
}
