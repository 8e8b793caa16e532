#pragma once

#include "app_state/app_state.h"
#include "support/fake_clock.h"
#include "support/fake_worker.h"

using namespace std::chrono_literals;

// One AppState on virtual time with a stand-in worker, preferences and log.
struct Rig {
    FakeClock clock;
    Clock* time = &clock; // the app's: a test against a real server may give the system's
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    std::unique_ptr<FakeWorker> pending = std::make_unique<FakeWorker>();
    FakeWorker* worker = pending.get();
    QStringList log;
    std::optional<QString> version = QString("1.4.0");
    QProcessEnvironment environment;
    std::shared_ptr<AuthPort> auth; // none: a run without cloud sign-in
    std::shared_ptr<SeatClient> seats;
    std::shared_ptr<KeepReadyPolicy> alwaysOn; // none: no open-at-login or wake agent
    std::shared_ptr<MicAccess> mic;            // none: no permission to report
    // The shell's side, asked at each use: a test may set them before or after build().
    std::function<bool(const QUrl&)> urlOpener; // none: nothing opens
    std::function<void()> onQuit;
    std::unique_ptr<AppState> app;

    // Lets work that is due now end, so no coroutine is left waiting when the test is over.
    ~Rig() { clock.settle(); }

    AppState& build() {
        AppStateSetup setup;
        setup.clock = time;
        setup.preferences = prefs;
        setup.log = [this](const QString& line) { log << line; };
        setup.version = [this] { return version; };
        setup.environment = environment;
        setup.auth = auth;
        setup.seats = seats;
        setup.alwaysOn = alwaysOn;
        setup.mic = mic;
        setup.urlOpener = [this](const QUrl& url) { return urlOpener && urlOpener(url); };
        setup.onQuit = [this] {
            if (onQuit)
                onQuit();
        };
        setup.makeWorker = [this](WorkerProcess::ExitCallback onExit, const QProcessEnvironment&) {
            pending->onExit = std::move(onExit);
            return std::unique_ptr<WorkerLink>(std::move(pending));
        };
        app = std::make_unique<AppState>(setup);
        return *app;
    }
    AppState& started() {
        build().init();
        clock.settle();
        return *app;
    }
    FakeWorkerClient& service() { return *worker->nextClient; }
    // The process is gone: its client stops answering and a restart brings a new one.
    void exitQuickly(milliseconds ranFor = 5s) {
        service().alive = false;
        worker->nextClient = std::make_shared<FakeWorkerClient>();
        worker->onExit(1, ranFor, worker->tail);
    }
};
