#pragma once

#include "app_state/state_news.h"
#include "base/clock.h"
#include "base/theme_mode.h"
#include "platform/preferences.h"
#include "wording/language.h"
#include "worker/models.h"
#include "worker/worker_process.h"
#include "worker/worker_supervisor.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// How the service answers: the last status is only shown as it is while the service answers.
enum class ServiceLink {
    answering,
    silent,       // polls go out and nothing comes back: the status shown may be old
    reconnecting, // polls fail; the service is being looked for or restarted
    down,         // given up on for now: the fatal screen shows
};

// What AppState is built with. Production uses the defaults; tests inject virtual time, an
// in-memory preferences store and a stand-in for the worker process.
struct AppStateSetup {
    using WorkerFactory = std::function<std::unique_ptr<WorkerLink>(
        WorkerProcess::ExitCallback onExit, const QProcessEnvironment& environment)>;

    Clock* clock = &SystemClock::instance();
    std::shared_ptr<Preferences> preferences;        // none: the platform's store
    std::function<void(const QString&)> log;         // none: the app log
    std::function<std::optional<QString>()> version; // none: the bundle's version
    WorkerFactory makeWorker;                        // none: a WorkerProcess
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    milliseconds pollInterval{2000};
    milliseconds grace{8000};
    milliseconds unreachableDelay{30'000};
    int failureThreshold = 3;
    // -- sign-in and cloud account collaborators --
    std::shared_ptr<class AuthPort> auth;    // none: a run without cloud sign-in
    std::shared_ptr<class SeatClient> seats; // none: likewise
    // -- keep-ready collaborator --
    std::shared_ptr<class KeepReadyPolicy> alwaysOn; // none: no open-at-login or wake agent
    // -- microphone collaborator --
    std::shared_ptr<class MicAccess> mic; // none: no permission to report
    // -- the shell's collaborators --
    // The system's default handler for links; none: no link opens here.
    std::function<bool(const QUrl&)> urlOpener;
    // Run at the end of quitEverything to end the program; none: the program goes on.
    std::function<void()> onQuit;
};

// The one central state: the connection to the service, the last status, the message line
// and the action wrappers through which the screens call the service. Observers listen to
// changed() and re-read what they show.
class AppState : public QObject {
    Q_OBJECT
public:
    explicit AppState(AppStateSetup setup = {});
    ~AppState() override;

    // A service action's reply document, or none when it failed (and was said).
    using Reply = QCoro::Task<std::optional<QJsonObject>>;

    // -- connection lifecycle, message line and quitting --
    static constexpr milliseconds justUpdatedWindow{120'000};
    static constexpr milliseconds livenessLimit{2000};
    // A status older than this, with the service still polled, is told as not answering.
    static constexpr milliseconds silentAfter{6000};
    QCoro::Task<> init();
    QCoro::Task<> refresh();
    void say(const QString& text, std::optional<QString> details = std::nullopt);
    // `failed` names the action that failed ("Couldn't save the schedule.").
    void sayError(std::exception_ptr error, std::optional<QString> failed = std::nullopt);
    void onWorkerExit(int code, milliseconds ranFor, QStringList tail);
    static QString triedText(int attempts, milliseconds elapsed);
    QCoro::Task<> quitEverything();
    void dispose();
    bool justUpdated() const;
    QStringList serviceErrorTail() const;
    void setThemeMode(ThemeMode mode);
    void toggleDevMode();
    // The computer woke: the unreachable period and failed polls counted before the sleep are
    // dropped, the supervisor's backoff starts over, and the poll runs now, its rhythm from here.
    void woke();
    // Read-only view for the screens.
    const std::optional<TessilStatus>& status() const { return status_; }
    // When the last status came.
    std::optional<qint64> statusAt() const { return statusAt_; } // ms since the epoch
    // The one source of time, for the screens too.
    Clock& clock() const { return clock_; }
    std::shared_ptr<WorkerClient> client() const { return client_; }
    bool starting() const { return starting_; }
    // The last poll was answered: the service is there to act on. False before the first.
    bool serviceAnswering() const { return client_ && status_ && !fatal_ && !unreachableSince_; }
    // The link as it is now, for the tray and the status card alike.
    ServiceLink serviceLink() const;
    std::optional<QString> fatal() const { return fatal_; }
    std::optional<QString> fatalDetail() const { return fatalDetail_; }
    std::optional<QString> tried() const { return tried_; }
    std::optional<QString> message() const { return message_; }
    std::optional<QString> messageDetails() const { return messageDetails_; }
    bool busy() const { return busy_ > 0; }
    ThemeMode themeMode() const { return themeMode_; }
    bool devMode() const { return devMode_; }
    bool firstRunPending() const { return firstRunPending_; }
    bool termsDeferred() const { return termsDeferred_; }
    int failedPolls() const { return failedPolls_; }
    int workerRestarts() const { return workerRestarts_; }
    std::optional<QString> lastStartError() const { return lastStartError_; }
    const WorkerSupervisor& supervisor() const { return supervisor_; }
    // Control Mode's end and outages, told as they happen; the message line says the first.
    const StateNews& news() const { return news_; }

    // -- keep-ready --
    // Tells the service the operator's choice, then installs or removes the login item and the
    // wake agent for `schedule` (fetched when none); `wake` also asks for hardware wake times.
    // Failures go to the log; one that leaves open by itself not in place is kept to be shown.
    QCoro::Task<> keepReady(std::optional<QJsonObject> schedule = std::nullopt, bool wake = false);
    QCoro::Task<> setOpenByItself(bool value);
    bool openByItself() const { return openByItself_; }
    // Why open by itself is not in place on this computer, from the last keepReady; none while
    // it is, or while it is off.
    std::optional<QString> openByItselfProblem() const { return openByItselfProblem_; }

    // -- microphone --
    // Tells the service a permission state that differs from the last one told; with `ask`, an
    // undetermined permission prompts the operator while the service's sound is on. Failures
    // only go to the log.
    QCoro::Task<> syncMic(bool ask = false);
    // The state last told to the service.
    std::optional<QString> micStatus() const { return micStatus_; }

    // -- updates --
    // Before an update installs: no more restarts, the just-updated mark stored, the poll
    // cancelled, the service asked to quit and released.
    QCoro::Task<> stopForUpdate();
    // The install did not go ahead: nothing was updated, so the just-updated mark goes, and the
    // service is brought back.
    QCoro::Task<> resumeAfterRefusedUpdate();

    // -- first run --
    // The service's discovery answer; on any failure {"consoles": [], "hints", "error"}. No
    // busy, no message, no refresh: a scan is no action of the operator's.
    QCoro::Task<QJsonObject> discover(QStringList hints = {}, bool yamaha = false);
    // The whole setup in one request; none after a failure, which the message line words.
    Reply bootstrap(QString campusName, QString console, QJsonObject schedule);
    void finishFirstRun(bool openByItself);

    // -- main screen --
    Reply arm();
    Reply disarm();
    Reply rateService(std::optional<int> rating);
    Reply setAlertEmail(QString text);
    // Asks the main screen for the Control Mode question; when Control Mode cannot be switched
    // on now, says why instead, so that nothing pops up later by itself.
    void requestArmConfirm();
    // Why Control Mode cannot be asked for now, or none when it can.
    std::optional<QString> armUnavailable() const;
    void dismissResidentHint();
    QString warningsTo(const TessilStatus& status) const;
    // A warnings address is empty (the church owner) or one e-mail address.
    static bool isWarningsAddress(const QString& text);
    static QString notAnEmailText();
    // Control Mode's seconds left now: the last status's count less the time since it came.
    double applyRemainingNow() const;
    bool armConfirmRequested() const { return armConfirmRequested_; }
    bool residentHintShown() const { return residentHintShown_; }
    std::optional<QString> ownerEmail() const { return ownerEmail_; }
    // The main screen serves the request; clearing it notifies nobody.
    void clearArmConfirmRequest() { armConfirmRequested_ = false; }

    // -- readiness --
    // Runs the reason's fix, then asks the service to check again.
    QCoro::Task<> fixReadiness(ReadinessReason reason);
    QCoro::Task<> chooseBoard(QString console);
    // Opens the notice's link and dismisses it; a notice whose link did not open stays.
    QCoro::Task<> openNotice(ReadinessReason reason);
    QCoro::Task<> dismissNotice(ReadinessReason reason);
    // Whether this computer opens the link: web pages everywhere, System Settings panes on a Mac.
    bool opensHere(const QString& link) const;
    // A link shown on a page without a message line (the terms, a connect link); false when it
    // did not open (said).
    bool openPageLink(const QString& link);
    // POST /readiness, its failure ignored, then a fresh status.
    QCoro::Task<> recheckReadiness();
    bool scheduleFocusRequested() const { return scheduleFocusRequested_; }
    bool audioInputRequested() const { return audioInputRequested_; }
    // The main screen serves these requests; clearing one notifies nobody.
    void clearScheduleFocusRequest() { scheduleFocusRequested_ = false; }
    void clearAudioInputRequest() { audioInputRequested_ = false; }

    // -- schedule --
    // The schedule document from the service, or none when that failed (reported).
    QCoro::Task<std::optional<QJsonObject>> getSchedule();
    // Saves a schedule document; yields the schedule as the service stored it, or none.
    QCoro::Task<std::optional<QJsonObject>> saveSchedule(QJsonObject document);

    // -- settings --
    // The service's settings document (GET /settings), no message.
    Reply calvioSettings();
    // Saves the reference-mic settings shared with Calvio and says whether the calibration
    // curve was read; yields the service's answer.
    Reply saveCalvioSettings(QString calFilePath, int refMicChannel, QString refMicModel);
    // Both outside the action wrapper: no busy and no refresh; a failure is said.
    Reply pairingStatus();
    Reply pairingRefresh();
    // An empty name clears the operator.
    Reply saveOperator(QString text);

    // -- terms --
    // POST /terms/accept with the last status's terms version; no message when it works.
    Reply acceptTerms();
    // Puts the new terms off for this run: the main screen shows, with its reminder.
    void deferTerms();
    // Takes the new terms up again: the terms screen shows while they are not accepted.
    void reviewTerms();

    // -- sign-in and cloud account --
    bool signedIn() const;
    std::optional<QString> authEmail() const;
    // Both raise what the port raises (AuthFailure or another error) for the dialog to show.
    QCoro::Task<> sendSignInCode(QString email);
    QCoro::Task<> verifySignInCode(QString email, QString code);
    QCoro::Task<> signOut();
    QCoro::Task<> signOutQuietly();
    // Signs out quietly, with the reason in the log; nothing without a session.
    QCoro::Task<> endSession(QString why);
    // Each replaces its list when someone is signed in; a failure is said and keeps the list.
    QCoro::Task<> loadMemberships();
    QCoro::Task<> loadSeatConnections();
    QList<class Membership> memberships() const;
    // None until first loaded, and again after signing out.
    std::optional<QList<class SeatConnection>> seatConnections() const;
    // Revokes a personal connection and loads the list again; false when it was not revoked,
    // at once and silently when nobody is signed in.
    QCoro::Task<bool> revokeSeatConnection(QString id);
    // Both none in a run without cloud sign-in.
    std::shared_ptr<AuthPort> auth() const { return setup_.auth; }
    std::shared_ptr<SeatClient> seats() const { return setup_.seats; }

    // -- AI connections: each yields none when it failed (and was said) --
    QCoro::Task<std::optional<QList<AiConnection>>> connections();
    QCoro::Task<std::optional<ConnectorInfo>> connector();
    QCoro::Task<std::optional<AiConnection>> mint(QString name, bool apply);
    // Whether the service revoked it.
    QCoro::Task<std::optional<bool>> revoke(QString id);
    // The how-to card's help page; false when it did not open (said).
    bool openHelpPage(const QUrl& page);

    // -- add-your-AI --
    // This computer's connect link, passed through accountLink; none when the service gave none.
    QCoro::Task<std::optional<QString>> connectUrl();
    // An account-website link, pointed at VQTESSIL_ACCOUNT_BASE in a preview build.
    QString accountLink(const QString& link) const;
    // The account website's origin, a setting of the build ("https://account.example.org").
    QString accountOrigin() const;
    // Asks the cloud account for the signed-in person's own link with this computer's code.
    QCoro::Task<class AddAiResult> connectMyAi();
    // Each none without a session or on any failure.
    QCoro::Task<std::optional<class JoinRequest>> askToJoin();
    QCoro::Task<std::optional<JoinRequest>> joinStatus(QString id);
    QCoro::Task<std::optional<JoinRequest>> cancelJoin(QString id);

    // -- account --
    // Whether the person signed in has a seat at the campus of this computer: with no campus
    // slug known, any seat at all; otherwise an active seat at that campus.
    bool memberOfCurrentCampus() const;
    // Makes the person signed in the owner of this ownerless campus with a one-time code of the
    // service, then loads the memberships again; none without a session or when it failed (said).
    QCoro::Task<std::optional<class Membership>> claimCampus();
    // Takes the owner's address from the people list; a failed list leaves the one known.
    QCoro::Task<> loadOwnerEmail();
    // None on any failure.
    QCoro::Task<std::optional<SeatUsers>> users();
    // Empty on any failure.
    QCoro::Task<QList<ChurchComputer>> computers();
    QCoro::Task<> setController(QString userId);
    // A link of the people and computers cards, through accountLink; false when it did not open
    // (said).
    bool openAccountPage(const QString& link);

signals:
    void changed();

private:
    friend struct AppStatePeer; // the tests' way to the action wrappers

    // -- the action wrappers --
    // Runs a service action: busy while it runs, the outcome on the message line, then a fresh
    // status. Yields the action's value (true for an action without one), or none on failure.
    // `failed` words a failure by the action ("Couldn't save the schedule.").
    template <class Action>
    auto _act(Action action, std::optional<QString> ok = std::nullopt,
              std::optional<QString> failed = std::nullopt);
    // The same for cloud account actions, without the status refresh.
    template <class Action>
    auto _guard(Action action, QString message, std::optional<QString> failed = std::nullopt);
    template <class Action>
    using ActResult =
        std::conditional_t<std::is_void_v<typename std::invoke_result_t<Action>::value_type>, bool,
                           std::optional<typename std::invoke_result_t<Action>::value_type>>;
    template <class Action>
    QCoro::Task<ActResult<Action>> _wrap(Action action, std::optional<QString> ok,
                                         std::optional<QString> failed, bool refresh);

    // -- connection lifecycle --
    // Tells the news, then every listener.
    void notify();
    void _readPreferences();
    template <class T> void _store(const PreferenceKey<T>& key, const PreferenceValue<T>& value);
    void _startGrace();
    QCoro::Task<bool> _reconnect();
    QCoro::Task<> _afterConnect();
    // Stops the supervisor and the poll, asks the service to quit and lets it go.
    QCoro::Task<> _stopService();
    bool _tripIfDead();
    void _markUnreachable();
    void _markReachable();
    bool _showUnreachable(bool attemptFailed = false);
    void _scheduleJustUpdatedCheck();
    QCoro::Task<> _reportRestarts();
    WorkerLink& _worker();
    // The service, or TransportError before the first connection.
    std::shared_ptr<WorkerClient> _connected() const;

    AppStateSetup setup_;
    Clock& clock_;
    std::function<void(const QString&)> log_;
    std::unique_ptr<WorkerLink> proc_;
    WorkerSupervisor supervisor_;
    std::shared_ptr<WorkerClient> client_;
    std::optional<TessilStatus> status_;
    std::optional<qint64> statusAt_;
    bool restartedSinceStatus_ = false; // the next status comes from a restarted service
    bool restartedStatus_ = false;      // the last status is the first of a restarted service
    bool starting_ = false;
    bool inGrace_ = false;
    Timer graceTimer_;
    int failedPolls_ = 0;
    std::optional<QString> lastPollError_;
    std::optional<QDateTime> unreachableSince_;
    bool unreachableLong_ = false;
    Timer unreachableTimer_;
    int attempts_ = 0;
    std::optional<QString> tried_;
    std::optional<QString> fatal_;
    std::optional<QString> fatalDetail_;
    std::optional<QString> lastStartError_;
    bool reconnecting_ = false;
    bool connectedOnce_ = false;
    bool afterConnectDone_ = false;
    int workerRestarts_ = 0;
    int reportedRestarts_ = 0;
    std::optional<QString> lastWorkerError_;
    Timer pollTimer_;
    std::optional<QString> message_;
    std::optional<QString> messageDetails_;
    Timer messageTimer_;
    StateNews news_;
    int busy_ = 0;          // actions running; overlapping ones each hold it
    bool quitting_ = false; // a second close or signal must not cut the first quit short
    ThemeMode themeMode_ = ThemeMode::system;
    bool devMode_ = false;
    std::optional<QDateTime> justUpdatedAt_;
    Timer justUpdatedTimer_;
    bool firstRunPending_ = false;
    bool termsDeferred_ = false;

    // -- keep-ready --
    bool openByItself_ = true;
    std::optional<QString> openByItselfProblem_;

    // -- microphone --
    // The readiness fix: the prompt while undetermined, else the way to System Settings.
    QCoro::Task<> _fixMic(ReadinessReason reason);
    // A good poll; a permission not yet granted is looked at again every 15th.
    void _countMicPoll();
    // The permission's state, or the prompt's outcome; "unknown" without a MicAccess.
    QCoro::Task<QString> _micState(bool request);
    // POST /host with the state, which becomes the last one told; yields the reply.
    QCoro::Task<QJsonObject> _tellMic(std::shared_ptr<WorkerClient> client, QString state);
    std::optional<QString> micStatus_;
    int pollCount_ = 0;

    // -- main screen --
    bool armConfirmRequested_ = false;
    int disarming_ = 0; // Safe Mode was asked for: its arrival is no news
    bool residentHintShown_ = false;
    std::optional<QString> ownerEmail_;

    // -- readiness --
    // Opens the fix's link; false when there was one and it did not open.
    bool _openSettings(const ReadinessReason& reason);
    // Opens a System Settings or web link: every link the app opens comes here. One that does
    // not open is logged and said on the message line with the link in its details, to copy.
    bool _openLink(const QString& link);
    bool scheduleFocusRequested_ = false;
    bool audioInputRequested_ = false;

    // -- sign-in and cloud account --
    // init's sign-in step: subscribe to the port and end any session found there.
    QCoro::Task<> _initSignIn();
    void _onAuthChanged();
    // Starts both loads when someone is signed in; also due after the first good status.
    void _loadAccount();
    // dispose's sign-in step.
    void _disposeSignIn();
    // The list from the current session's token; none when signed out, failed (said) or when
    // the session changed meanwhile.
    template <class Record>
    QCoro::Task<std::optional<QList<QJsonObject>>>
        _listForSession(QCoro::Task<QList<Record>> (SeatClient::*list)(QString));
    QList<QJsonObject> memberships_;                    // Membership records
    std::optional<QList<QJsonObject>> seatConnections_; // SeatConnection records

    // -- add-your-AI --
    // POST /connect/code's "connect_url"; none when the service gave none.
    QCoro::Task<std::optional<QString>> _connectLink();
    // The connect code of a fresh connect link; none when the service gave none.
    QCoro::Task<std::optional<QString>> _freshConnectCode();
    QCoro::Task<std::optional<JoinRequest>>
    _joinAction(QCoro::Task<JoinRequest> (SeatClient::*action)(QString, QString), QString id);
    std::optional<QString> joinCode_; // the last connect code, shared by connect and join
};

template <class Action>
QCoro::Task<AppState::ActResult<Action>> AppState::_wrap(Action action, std::optional<QString> ok,
                                                         std::optional<QString> failed,
                                                         bool refreshAfter) {
    using Value = typename std::invoke_result_t<Action>::value_type;
    ++busy_;
    auto turn = clock_.sleep(milliseconds(0));
    co_await std::move(turn);
    notify();
    ActResult<Action> result{};
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<Value>) {
            co_await action();
            result = true;
        } else {
            result = co_await action();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        if (failure)
            sayError(failure, failed);
        else if (ok)
            say(*ok);
    } catch (...) {
        --busy_;
        notify();
        throw;
    }
    --busy_;
    notify();
    if (refreshAfter)
        co_await refresh();
    co_return result;
}

template <class Action>
auto AppState::_act(Action action, std::optional<QString> ok, std::optional<QString> failed) {
    return _wrap(std::move(action), std::move(ok), std::move(failed), true);
}

template <class Action>
auto AppState::_guard(Action action, QString message, std::optional<QString> failed) {
    return _wrap(std::move(action), std::optional<QString>(std::move(message)), std::move(failed),
                 false);
}

template <class T>
void AppState::_store(const PreferenceKey<T>& key, const PreferenceValue<T>& value) {
    try {
        setup_.preferences->set(key, value);
    } catch (...) {
        // A store that cannot be written changes nothing visible.
    }
}
