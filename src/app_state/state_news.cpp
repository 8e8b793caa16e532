/*
 * Compares two snapshots of the state and emits a signal for each difference worth telling. The
 * comparison itself is a pure function; the only memory is the last snapshot shown, which starts
 * with nothing armed and no outage.
 */
#include "app_state/state_news.h"

QList<StateNews::Event> StateNews::between(const Picture& before, const Picture& after) {
    QList<Event> events;
    // The request is read from the later picture, so it must still be set there when armed turns
    // false.
    if (before.armed && !after.armed && !after.safeAsked)
        events << Event{Event::Kind::controlModeEnded,
                        after.restarted ? ModeEnd::serviceRestarted : ModeEnd::byItself,
                        {}};
    if (!before.outage && after.outage)
        events << Event{Event::Kind::outageBegan, {}, *after.outage};
    else if (before.outage && !after.outage)
        events << Event{Event::Kind::outageEnded, {}, {}};
    return events;
}

QString StateNews::modeEndText(ModeEnd why) {
    return why == ModeEnd::serviceRestarted
               ? QStringLiteral("Back to Safe Mode — the service restarted")
               : QStringLiteral("Back to Safe Mode — Control Mode ended");
}

void StateNews::see(const Picture& now) {
    // Worked out before seen_ is overwritten, into a local list that a nested call from a listener
    // cannot disturb.
    const QList<Event> events = between(seen_, now);
    seen_ = now; // first: a listener may change the state, and show it again
    for (const Event& event : events) {
        switch (event.kind) {
        case Event::Kind::controlModeEnded:
            emit controlModeEnded(event.why);
            break;
        case Event::Kind::outageBegan:
            emit outageBegan(event.outage);
            break;
        case Event::Kind::outageEnded:
            emit outageEnded();
            break;
        }
    }
}
