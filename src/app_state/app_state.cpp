/*
 * Keeps the app's connection to the Tessil service alive and turns its health into what views
 * show. init() opens a grace time, reads preferences and signs in, then connects; from then on a
 * periodic refresh() feeds status_ or counts failures. Failures go through _tripIfDead to the
 * supervisor, which calls _reconnect, and through _showUnreachable to fatal_ once the service has
 * been away long enough. Views learn of changes through notify(). Coroutines may resume after the
 * client was replaced or the app destroyed, so state is checked again after some awaits.
 */
#include "app_state/app_state.h"

#include "platform/app_log.h"
#include "platform/bundle_version.h"
#include "platform/preference_keys.h"
#include "worker/errors.h"

#include <QPointer>
#include <tuple>

namespace {
QString keepsStoppingText() {
    return QStringLiteral("Tessil keeps stopping right after it starts. It keeps trying by itself "
                          "every minute; you can also quit any other copy of Tessil and %1 Try "
                          "again.")
        .arg(tapWord());
}
const QString couldNotStartText =
    QStringLiteral("Couldn't start Tessil. Quit any other copy of Tessil, then Try again.");
QString couldNotReachText() {
    return QStringLiteral("Couldn't reach Tessil — it may have stopped. %1 Try again.")
        .arg(capitalized(tapWord()));
}

// These names are what setThemeMode stores and themeModeNamed reads back, so the two functions
// must change together. A name not known there reads as system.
QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeNamed(const QString& name) {
    if (name == QLatin1String("light"))
        return ThemeMode::light;
    if (name == QLatin1String("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}
} // namespace

// clock_ and log_ are built from setup_, not from the moved parameter, so setup_ has to be
// declared before them. The clock has no default and must be given; preferences, version and
// worker factory are filled in below when left out.
AppState::AppState(AppStateSetup setup)
    : setup_(std::move(setup)), clock_(*setup_.clock),
      log_(setup_.log ? setup_.log : [](const QString& line) { appLog(line); }),
      supervisor_([this] { return _reconnect(); }, clock_) {
    if (!setup_.preferences)
        setup_.preferences = std::make_shared<SettingsPreferences>();
    if (!setup_.version)
        setup_.version = bundleVersion;
    if (!setup_.makeWorker)
        setup_.makeWorker = [this](WorkerProcess::ExitCallback onExit,
                                   const QProcessEnvironment& environment) {
            return std::make_unique<WorkerProcess>(
                std::move(onExit), [](const QString& s) { AppLog::instance().addSecret(s); }, log_,
                environment, clock_);
        };
    connect(&news_, &StateNews::controlModeEnded, this,
            [this](StateNews::ModeEnd why) { say(StateNews::modeEndText(why)); });
}

AppState::~AppState() = default;

// The link is made on first use and then reused for each reconnect, so proc_ stays null until a
// connection is first tried. Other methods test it for that reason.
WorkerLink& AppState::_worker() {
    if (!proc_)
        proc_ = setup_.makeWorker(
            [this](int code, milliseconds ranFor, QStringList tail) {
                onWorkerExit(code, ranFor, std::move(tail));
            },
            setup_.environment);
    return *proc_;
}

QCoro::Task<> AppState::init() {
    // Read before _startGrace clears fatal_. It tells a retry after a fatal text from a plain
    // start: with a fatal text even an existing client goes through nudge() and is not taken as
    // good.
    const bool hadFatal = fatal_.has_value();
    // Lets _afterConnect do its one-time work again after this start.
    afterConnectDone_ = false;
    _startGrace();
    _readPreferences();
    if (setup_.environment.value(QStringLiteral("VQTESSIL_DEV")) == QLatin1String("1"))
        devMode_ = true;
    co_await _initSignIn();
    supervisor_.resume();
    if (client_ && !hadFatal) {
        co_await _afterConnect();
        co_return;
    }
    if (co_await supervisor_.nudge())
        co_return;
    // On a first start this only begins the unreachable period, and the text waits for its timer.
    // On a retry whose period already passed the delay, _showUnreachable(true) brings the text
    // back at once, without waiting for more failed polls.
    _markUnreachable();
    if (!fatal_)
        _showUnreachable(true);
    if (fatal_)
        starting_ = false;
    notify();
}

void AppState::_readPreferences() {
    try {
        Preferences& prefs = *setup_.preferences;
        themeMode_ = themeModeNamed(prefs.get(PreferenceKeys::themeMode));
        devMode_ = prefs.get(PreferenceKeys::devMode);
        const std::optional<qint64> updatedAt = prefs.get(PreferenceKeys::updatedAtMs);
        justUpdatedAt_ =
            updatedAt ? std::optional(QDateTime::fromMSecsSinceEpoch(*updatedAt)) : std::nullopt;
        const std::optional<QString> version = setup_.version();
        const std::optional<QString> stored = prefs.get(PreferenceKeys::lastAppVersion);
        // A stored version that differs marks an update, timed from now. Without a stored version
        // this is a first run: the version is recorded, but no update is claimed. An update time
        // still inside its window is kept, so the window does not start over.
        if (version && stored != version) {
            if (stored && !justUpdated()) {
                justUpdatedAt_ = clock_.now();
                prefs.set(PreferenceKeys::updatedAtMs, justUpdatedAt_->toMSecsSinceEpoch());
            }
            prefs.set(PreferenceKeys::lastAppVersion, *version);
        }
        openByItself_ = prefs.get(PreferenceKeys::openByItself);
    } catch (...) {
        // An unreadable store leaves the members as they were.
    }
}

void AppState::_startGrace() {
    const bool hadFatal = fatal_.has_value();
    tried_.reset();
    // After "Try again" the unreachable period keeps counting from its first start.
    if (!hadFatal)
        _markReachable();
    failedPolls_ = 0;
    starting_ = true;
    fatal_.reset();
    fatalDetail_.reset();
    lastPollError_.reset();
    // During the grace time _tripIfDead lets failed polls add up without scheduling a reconnect or
    // showing a text. When the timer ends it judges the count reached by then.
    inGrace_ = true;
    graceTimer_ = clock_.start(setup_.grace, [this] {
        graceTimer_ = Timer();
        inGrace_ = false;
        if (_tripIfDead())
            notify();
    });
    if (hadFatal)
        notify();
}

// Returns true when the service answers or a new connection was made. A client that still answers
// within livenessLimit is kept; otherwise the worker link is disposed and connected again. A call
// while another is under way returns false at once.
QCoro::Task<bool> AppState::_reconnect() {
    if (reconnecting_)
        co_return false;
    reconnecting_ = true;
    attempts_ += 1;
    bool alive = false;
    if (auto client = client_) {
        try {
            co_await client->status(livenessLimit);
            alive = true;
        } catch (...) {
        }
        // Outside the handler above, because co_await is not allowed in a catch block.
        if (!alive)
            co_await _worker().dispose();
    }
    if (!alive) {
        std::exception_ptr failure;
        try {
            // Assigned only on success. After a failed attempt an earlier client stays in client_,
            // so _showUnreachable speaks of a service it could not reach, not of one that could
            // not start.
            client_ = co_await _worker().connect();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            lastStartError_ = errorText(failure);
            log_(QStringLiteral("Tessil service did not start: %1").arg(*lastStartError_));
            reconnecting_ = false;
            co_return false;
        }
        failedPolls_ = 0;
        // A new connection has been told of no restarts. On the first connection both counts are 0
        // and nothing is sent; after one restart 1 differs from 0, and the next good poll reports
        // it.
        reportedRestarts_ = 0;
        supervisor_.connected();
        if (connectedOnce_) { // back once it answers a poll
            workerRestarts_ += 1;
            restartedSinceStatus_ = true;
        }
        connectedOnce_ = true;
    }
    // Cleared before _afterConnect is awaited: its first poll can schedule another reconnect,
    // which this flag would turn away.
    reconnecting_ = false;
    co_await _afterConnect();
    co_return true;
}

QCoro::Task<> AppState::_afterConnect() {
    // The rhythm starts with the first poll: a first reply that never ends must not hold off
    // every later poll for the transport's whole limit.
    if (!pollTimer_)
        pollTimer_ = clock_.startPeriodic(setup_.pollInterval, [this] { refresh(); });
    const QPointer<AppState> self(this);
    co_await refresh();
    // The app may be gone after the await, so self is tested before any member. If the first poll
    // brought no status, the flag stays down and the next _afterConnect does this work.
    if (self && !afterConnectDone_ && status_) {
        afterConnectDone_ = true;
        if (!status_->needsSetup())
            keepReady();
        _loadAccount();
    }
}

QCoro::Task<> AppState::refresh() {
    const std::shared_ptr<WorkerClient> client = client_;
    if (!client)
        co_return;
    const QPointer<AppState> self(this); // the poll holds the client, which may outlive the app
    std::optional<TessilStatus> reply;
    std::exception_ptr failure;
    try {
        reply = co_await client->status();
    } catch (...) {
        failure = std::current_exception();
    }
    // A poll of a client that a reconnect has replaced says nothing about the service now.
    if (!self || client != client_)
        co_return;
    // An answer that repeats the last one, while nothing else moves, is news to no view.
    const auto shown = [this] {
        return std::tuple(failedPolls_, unreachableSince_.has_value(), starting_, fatal_,
                          firstRunPending_, supervisor_.keepsStopping());
    };
    const auto before = shown();
    // Compared before reply is moved into status_ below; afterwards there would be nothing left to
    // compare.
    const bool sameStatus = reply && status_ && reply->json() == status_->json();
    if (reply) {
        // True for the first reply after a restart and cleared by the next, so notify() can tell
        // news_ that this status comes from a restarted service.
        restartedStatus_ = std::exchange(restartedSinceStatus_, false);
        if (restartedStatus_)
            log_(QStringLiteral("Tessil service is back (restart %1)").arg(workerRestarts_));
        status_ = std::move(reply);
        statusAt_ = clock_.msecsSinceEpoch();
        if (status_->needsSetup())
            firstRunPending_ = true;
        failedPolls_ = 0;
        _markReachable();
        starting_ = false;
        // Told before keepsStopping() is asked, so that this good reply counts. While the service
        // still keeps stopping, one answer does not take the fatal text away.
        supervisor_.healthy();
        if (!supervisor_.keepsStopping()) {
            fatal_.reset();
            fatalDetail_.reset();
        }
        // Besides a new count, this also holds after a failed report, which leaves -1, and while
        // an error text waits to be sent.
        if (workerRestarts_ != reportedRestarts_ || lastWorkerError_)
            _reportRestarts();
        _countMicPoll();
    } else {
        // The count, the error and the start of the period are set first, because _tripIfDead
        // decides on them and may show them.
        failedPolls_ += 1;
        lastPollError_ = errorText(failure);
        _markUnreachable();
        _tripIfDead();
    }
    // A failed poll has no reply, so sameStatus is false and the views are told each time.
    if (!sameStatus || shown() != before)
        notify();
}

// Returns true when it put up a fatal text, so the caller knows to notify. Past the grace time one
// failed poll is enough to schedule a reconnect, but a text needs failureThreshold of them: with
// 3, polls one and two only schedule, and the third asks _showUnreachable.
bool AppState::_tripIfDead() {
    if (!inGrace_ && failedPolls_ > 0)
        supervisor_.schedule();
    if (fatal_ || inGrace_ || failedPolls_ < setup_.failureThreshold)
        return false;
    return _showUnreachable();
}

void AppState::_markUnreachable() {
    // Later failures leave the start time and its timer alone, so the period is measured from the
    // first one.
    if (unreachableSince_)
        return;
    unreachableSince_ = clock_.now();
    attempts_ = 0;
    unreachableTimer_ = clock_.start(setup_.unreachableDelay, [this] {
        unreachableTimer_ = Timer();
        unreachableLong_ = true;
        if (_showUnreachable())
            notify();
    });
}

void AppState::_markReachable() {
    unreachableTimer_ = Timer();
    unreachableSince_.reset();
    unreachableLong_ = false;
    attempts_ = 0;
    tried_.reset();
}

// Puts up the fatal text only when the service has been away for the whole unreachable delay and
// no text is up yet; returns whether it did. With a client, enough failed polls after the grace
// time are needed as well, unless the caller has just seen an attempt fail.
bool AppState::_showUnreachable(bool attemptFailed) {
    if (fatal_ || !unreachableSince_ || !unreachableLong_)
        return false;
    // Soon after an update the text is held back, and a timer asks again when that window ends.
    if (justUpdated()) {
        _scheduleJustUpdatedCheck();
        return false;
    }
    if (!client_) {
        fatal_ = couldNotStartText;
        fatalDetail_ = lastStartError_;
    } else {
        if (!attemptFailed && (inGrace_ || failedPolls_ < setup_.failureThreshold))
            return false;
        fatal_ = couldNotReachText();
        fatalDetail_ = lastPollError_;
    }
    tried_ = triedText(attempts_, milliseconds(unreachableSince_->msecsTo(clock_.now())));
    starting_ = false;
    return true;
}

void AppState::_scheduleJustUpdatedCheck() {
    if (!justUpdatedAt_ || justUpdatedTimer_)
        return;
    // The window minus the time since the update: for a window of 600 s with 200 s gone, 400 s are
    // left. The clamp below keeps the delay from going negative.
    const qint64 left = justUpdatedWindow.count() - justUpdatedAt_->msecsTo(clock_.now());
    justUpdatedTimer_ = clock_.start(milliseconds(std::max<qint64>(0, left)), [this] {
        justUpdatedTimer_ = Timer();
        if (unreachableSince_ && _showUnreachable())
            notify();
    });
}

// The time shown is at least 30 seconds, and whole seconds are cut, not rounded: 1 attempt in 12 s
// reads "30 seconds (1 try)", 3 attempts in 95,900 ms read "95 seconds (3 tries)". With no
// attempts the bracket is left out.
QString AppState::triedText(int attempts, milliseconds elapsed) {
    const qint64 seconds = std::max<qint64>(30, elapsed.count() / 1000);
    const QString tries =
        attempts < 1
            ? QString()
            : QStringLiteral(" (%1 %2)").arg(attempts).arg(attempts == 1 ? "try" : "tries");
    return QStringLiteral("Tessil tried for %1 seconds%2: it looked for the Tessil already running "
                          "on this %3 and started a new one when none answered. It keeps trying "
                          "by itself.")
        .arg(seconds)
        .arg(tries, computerWord());
}

void AppState::onWorkerExit(int code, milliseconds ranFor, QStringList tail) {
    // After quitting or dispose() the exit was asked for, so it is neither logged as a crash nor
    // counted.
    if (supervisor_.stopped())
        return;
    const qint64 seconds = ranFor.count() / 1000;
    log_(QStringLiteral("Tessil service stopped (exit %1 after %2 s); restarting")
             .arg(code)
             .arg(seconds));
    // The supervisor must hear of this exit before it is asked whether the service keeps stopping.
    // A single stop is left to its restart, without a text.
    supervisor_.exited(ranFor);
    if (!supervisor_.keepsStopping())
        return;
    // The last line that is not blank says most about the stop: a tail of "bind failed", "" and "
    // " gives "bind failed". The exit code stands in when there is none. At most 200 characters go
    // to the service, while fatalDetail_ keeps the whole tail.
    QString last = QStringLiteral("exit code %1").arg(code);
    for (auto it = tail.crbegin(); it != tail.crend(); ++it) {
        if (!it->trimmed().isEmpty()) {
            last = it->trimmed();
            break;
        }
    }
    lastWorkerError_ = last.left(200);
    fatal_ = keepsStoppingText();
    fatalDetail_ = tail.isEmpty()
                       ? QStringLiteral("Exit code %1 after %2 s.").arg(code).arg(seconds)
                       : tail.join(QLatin1Char('\n'));
    starting_ = false;
    notify();
}

QCoro::Task<> AppState::_reportRestarts() {
    const std::shared_ptr<WorkerClient> client = client_;
    if (!client)
        co_return;
    // Marked before the call, so that a poll answered meanwhile does not send the same count again
    // on its own account.
    reportedRestarts_ = workerRestarts_;
    const std::optional<QString> sent = lastWorkerError_;
    JsonBody body{{QStringLiteral("worker_restarts"), workerRestarts_}};
    if (sent)
        body.append({QStringLiteral("last_worker_error"), *sent});
    std::exception_ptr failure;
    try {
        co_await client->setHost(body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // No restart count equals -1, so the next good poll tries again.
        reportedRestarts_ = -1;
        log_(QStringLiteral("host (restarts): %1").arg(errorText(failure)));
    } else if (sent && lastWorkerError_ == sent) {
        // Cleared only if it is still the text that was sent; an error that arrived during the
        // call waits for its own report.
        lastWorkerError_.reset();
    }
}

void AppState::say(const QString& text, std::optional<QString> details) {
    message_ = text;
    messageDetails_ = details;
    notify();
    // A message with details stays 12 seconds, one without 4. The comparison inside keeps the
    // timer from removing a different message that has taken its place.
    messageTimer_ = clock_.start(details ? milliseconds(12'000) : milliseconds(4000), [this, text] {
        messageTimer_ = Timer();
        if (message_ == text) {
            message_.reset();
            messageDetails_.reset();
            notify();
        }
    });
}

void AppState::sayError(std::exception_ptr error, std::optional<QString> failed) {
    const HumanMessage human = failed ? humanizeError(error, *failed) : humanizeError(error);
    say(human.text, human.details);
}

void AppState::notify() {
    // news_ gets the new state before changed() goes out to the views.
    news_.see({status_ && status_->armed(), disarming_ > 0, restartedStatus_, fatal_});
    emit changed();
}

// Counts down between polls: 20 s reported 3.5 s ago gives 16.5, and after 25 s it stays at 0. A
// clock set back counts as no time passed, so the result does not rise above the reported value.
double AppState::applyRemainingNow() const {
    if (!status_ || !statusAt_)
        return 0;
    const double since = std::max<qint64>(0, clock_.msecsSinceEpoch() - *statusAt_) / 1000.0;
    return std::max(0.0, status_->applyRemainingS() - since);
}

QCoro::Task<> AppState::quitEverything() {
    // A second call returns at once, so the service is stopped and onQuit called only once.
    if (std::exchange(quitting_, true))
        co_return;
    // Ended here at once; the auth service is told while the service stops, not waited for.
    endSession(QStringLiteral("Tessil quits"));
    auto stopped = _stopService();
    co_await std::move(stopped);
    if (setup_.onQuit)
        setup_.onQuit();
}

QCoro::Task<> AppState::_stopService() {
    // Stopped first, so that the exit that follows is not taken for a crash and restarted by
    // onWorkerExit.
    supervisor_.stop();
    pollTimer_ = Timer();
    const std::shared_ptr<WorkerClient> client = client_;
    if (client)
        // Polls still waiting must not hold the connections a quit request needs, nor keep
        // the program waiting for a reply that will never end.
        client->abortCalls();
    // The link asks a service it started to quit, once, and ends it when it does not; one
    // this program only attached to is someone else's and keeps running.
    if (proc_)
        co_await proc_->dispose(client_);
}

// The teardown that does not wait: the link's dispose is called but not awaited, unlike in
// _stopService. Dropping the listeners of changed at the end keeps a late notify() from reaching
// views.
void AppState::dispose() {
    supervisor_.stop();
    _disposeSignIn();
    justUpdatedTimer_ = Timer();
    unreachableTimer_ = Timer();
    pollTimer_ = Timer();
    graceTimer_ = Timer();
    messageTimer_ = Timer();
    if (proc_)
        proc_->dispose(client_);
    disconnect(this, &AppState::changed, nullptr, nullptr);
}

bool AppState::justUpdated() const {
    // A time in the future (a clock set back, a corrupted store) is no recent update.
    if (!justUpdatedAt_)
        return false;
    const qint64 elapsed = justUpdatedAt_->msecsTo(clock_.now());
    return elapsed >= 0 && elapsed < justUpdatedWindow.count();
}

QStringList AppState::serviceErrorTail() const {
    return proc_ ? proc_->stderrTail() : QStringList();
}

void AppState::setThemeMode(ThemeMode mode) {
    themeMode_ = mode;
    // The views follow at once; storing the choice comes after.
    notify();
    _store(PreferenceKeys::themeMode, themeModeName(mode));
}

void AppState::toggleDevMode() {
    devMode_ = !devMode_;
    notify();
    _store(PreferenceKeys::devMode, devMode_);
}

// The order decides: a fatal text outranks the rest, and a missing status counts as starting, not
// as trouble. Silent is left for the case where serviceAnswering() still holds but the last reply
// is silentAfter old or older.
ServiceLink AppState::serviceLink() const {
    if (fatal_)
        return ServiceLink::down;
    if (!status_)
        return ServiceLink::answering; // starting
    if (!serviceAnswering())
        return ServiceLink::reconnecting;
    if (statusAt_ && clock_.msecsSinceEpoch() - *statusAt_ >= silentAfter.count())
        return ServiceLink::silent;
    return ServiceLink::answering;
}
