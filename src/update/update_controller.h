#pragma once

#include "app_state/app_state.h"
#include "update/native_updater.h"
#include "update/update_gate.h"

#include <QObject>
#include <QProcessEnvironment>
#include <functional>
#include <memory>
#include <optional>

// What UpdateController is built with. Production uses the defaults; tests inject virtual time
// and in-memory stores.
struct UpdateSetup {
    Clock* clock = nullptr;                    // none: the AppState's clock
    std::shared_ptr<Preferences> preferences;  // none: the platform's store
    std::function<void(const QString&)> log;   // none: the app log
    std::function<void(const QString&)> debug; // none: the debug console
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    milliseconds firstStatusWait{20'000};
};

// Decides when a downloaded update installs: as soon as the gate allows it, quietly, or at once
// when the operator asks. Listeners re-read it on changed().
class UpdateController : public QObject {
    Q_OBJECT
public:
    UpdateController(AppState& app, NativeUpdater& updater, UpdateSetup setup = {});
    ~UpdateController() override;

    // Starts the native updater on the channel the service names; run once AppState.init has
    // finished.
    QCoro::Task<> init();
    QCoro::Task<> tick();
    UpdateDecision decision() const;
    // The tray's update item: checks, or installs a downloaded update whatever the gate says.
    QCoro::Task<> operatorUpdate();

    // The native updater is enabled: the tray shows its update item.
    bool started() const { return started_; }
    bool updateReady() const { return readyVersion_.has_value(); }
    std::optional<QString> readyVersion() const { return readyVersion_; }
    bool installing() const { return installing_; }
    // "test", or empty for the normal channel; none before init has started the updater.
    std::optional<QString> channelInUse() const { return channelInUse_; }

signals:
    void changed();

private:
    QCoro::Task<QString> _channelFromFirstStatus();
    void _onAppChanged();
    void _onEvent(const UpdaterEvent& event);
    QCoro::Task<> _install(bool automatic);
    QString _feedUrl() const;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // false once destroyed
    AppState& app_;
    NativeUpdater& updater_;
    UpdateSetup setup_;
    Clock& clock_;
    UpdateGate gate_;
    std::optional<QString> channelInUse_;
    bool channelWarningGiven_ = false;
    bool started_ = false;
    std::optional<QString> foundVersion_;
    std::optional<QString> readyVersion_;
    bool installing_ = false;
    std::optional<bool> lastQuiet_;
};
