#include "update/update_controller.h"

#include "platform/app_log.h"
#include "update/quiet_relaunch.h"

#include <QDebug>
#include <coroutine>

namespace {
const QString feedVariable = QStringLiteral("VQTESSIL_APPCAST_URL");

// The channel a status selects: "test", or empty for the normal one whatever else it says.
QString channelOf(const TessilStatus& status) {
    return status.updateChannel() == QLatin1String("test") ? QStringLiteral("test") : QString();
}

QString channelName(const QString& channel) {
    return channel.isEmpty() ? QStringLiteral("normal") : channel;
}

// Resumes once AppState has a status, when the limit has passed without one, or when `owner`
// goes, so that no wait outlives the controller.
class FirstStatus {
public:
    FirstStatus(AppState& app, Clock& clock, milliseconds limit, QObject* owner)
        : app_(app), clock_(clock), limit_(limit), owner_(owner) {}
    bool await_ready() const { return app_.status().has_value(); }
    void await_suspend(std::coroutine_handle<> handle) {
        handle_ = handle;
        timer_ = clock_.start(limit_, [this] { _finish(); });
        connection_ = QObject::connect(&app_, &AppState::changed, &app_, [this] {
            if (app_.status())
                _finish();
        });
        ending_ = QObject::connect(owner_, &QObject::destroyed, &app_, [this] { _finish(); });
    }
    void await_resume() const noexcept {}

private:
    void _finish() {
        QObject::disconnect(connection_);
        QObject::disconnect(ending_);
        timer_.cancel();
        std::exchange(handle_, {}).resume();
    }

    AppState& app_;
    Clock& clock_;
    milliseconds limit_;
    QObject* owner_;
    std::coroutine_handle<> handle_;
    Timer timer_;
    QMetaObject::Connection connection_;
    QMetaObject::Connection ending_;
};
} // namespace

UpdateController::UpdateController(AppState& app, NativeUpdater& updater, UpdateSetup setup)
    : app_(app), updater_(updater), setup_(std::move(setup)),
      clock_(setup_.clock ? *setup_.clock : app.clock()) {
    if (!setup_.preferences)
        setup_.preferences = std::make_shared<SettingsPreferences>();
    if (!setup_.log)
        setup_.log = [](const QString& line) { appLog(line); };
    if (!setup_.debug)
        setup_.debug = [](const QString& line) { qDebug().noquote() << line; };
}

QString UpdateController::_feedUrl() const {
    return setup_.environment.value(feedVariable);
}

UpdateController::~UpdateController() {
    *alive_ = false;
}

QCoro::Task<> UpdateController::init() {
    const std::shared_ptr<bool> alive = alive_;
    updater_.setEventHandler([this](const UpdaterEvent& event) { _onEvent(event); });
    const QString feedUrl = _feedUrl();
    QString channel;
    if (!feedUrl.isEmpty()) {
        setup_.log(QStringLiteral("updater: feed from VQTESSIL_APPCAST_URL (%1)").arg(feedUrl));
    } else {
        auto fromStatus = _channelFromFirstStatus();
        channel = co_await std::move(fromStatus);
        if (!*alive)
            co_return; // the application ended meanwhile
    }
    channelInUse_ = channel;
    auto start = updater_.start(channel, feedUrl);
    started_ = co_await std::move(start);
    if (!started_)
        co_return;
    connect(&app_, &AppState::changed, this, &UpdateController::_onAppChanged);
    auto first = tick();
    co_await std::move(first);
    emit changed();
}

QCoro::Task<QString> UpdateController::_channelFromFirstStatus() {
    const std::shared_ptr<bool> alive = alive_;
    FirstStatus first(app_, clock_, setup_.firstStatusWait, this);
    co_await std::move(first);
    if (!*alive)
        co_return QString();
    if (!app_.status()) {
        setup_.log(QStringLiteral("updater: no Tessil status after 20 s — starting on the normal "
                                  "update feed; a test channel set on this computer applies "
                                  "after the next launch"));
        co_return QString();
    }
    const QString channel = channelOf(*app_.status());
    setup_.log(QStringLiteral("updater: update channel %1").arg(channelName(channel)));
    co_return channel;
}

void UpdateController::_onAppChanged() {
    // The updater keeps the feed it started on; a changed channel is only worth one line a run.
    const std::optional<TessilStatus>& status = app_.status();
    if (status && !channelWarningGiven_ && _feedUrl().isEmpty()) {
        const QString channel = channelOf(*status);
        const QString inUse = channelInUse_.value_or(QString());
        if (channel != inUse) {
            setup_.log(QStringLiteral("updater: update channel is now %1 but the updater reads "
                                      "the %2 feed until Tessil is relaunched")
                           .arg(channelName(channel), channelName(inUse)));
            channelWarningGiven_ = true;
        }
    }
    tick();
}

void UpdateController::_onEvent(const UpdaterEvent& event) {
    if (event.type == QLatin1String("found"))
        foundVersion_ = event.version;
    else if (event.type == QLatin1String("ready"))
        readyVersion_ = event.version ? event.version : foundVersion_.value_or(QString());
    else if (event.type == QLatin1String("error"))
        setup_.debug(QStringLiteral("updater: %1").arg(event.message.value_or(QString())));
    emit changed();
    tick();
}

UpdateDecision UpdateController::decision() const {
    return gate_.decide(app_.status(), clock_.now());
}

QCoro::Task<> UpdateController::tick() {
    if (!started_ || installing_)
        co_return;
    const bool quiet = !decision().allowed();
    if (quiet != lastQuiet_) {
        lastQuiet_ = quiet;
        try {
            auto send = updater_.setQuiet(quiet);
            co_await std::move(send);
        } catch (...) {
            // The next change of the decision sends it again.
        }
    }
    // Looked at again: the status or another tick may have moved on while quiet was sent.
    if (readyVersion_ && !installing_ && decision().allowed())
        co_await _install(true);
}

QCoro::Task<> UpdateController::operatorUpdate() {
    if (!started_ || installing_)
        co_return;
    if (readyVersion_) {
        // The operator is there: no quiet relaunch, so the window shows after it.
        co_await _install(false);
        co_return;
    }
    try {
        auto check = updater_.checkNow();
        co_await std::move(check);
    } catch (...) {
        // The framework shows its own outcome; nothing is left to undo here.
    }
}

QCoro::Task<> UpdateController::_install(bool automatic) {
    installing_ = true;
    emit changed();
    if (automatic)
        markQuietRelaunch(*setup_.preferences, clock_.now());
    auto stop = app_.stopForUpdate();
    co_await std::move(stop);
    bool underWay = false;
    try {
        auto install = updater_.installNow();
        underWay = co_await std::move(install);
    } catch (...) {
        // Treated as a refusal: the service is brought back below.
    }
    if (underWay)
        co_return; // the framework replaces and relaunches the application
    if (automatic)
        clearQuietRelaunch(*setup_.preferences);
    installing_ = false;
    readyVersion_.reset();
    emit changed();
    auto again = app_.resumeAfterRefusedUpdate();
    co_await std::move(again);
}
