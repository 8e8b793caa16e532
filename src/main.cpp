#include "app_state.h"
#include "app_state/desktop_always_on.h"
#include "app_state/diagnostics.h"
#include "auth/supabase_config.h"
#include "main_app.h"
#include "main_session.h"
#include "main_window.h"
#include "net/errors.h"
#include "platform/app_log.h"
#include "platform/bundle_version.h"
#include "platform/desktop_facilities.h"
#include "platform/launch_arguments.h"
#include "platform/lean_process.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"
#include "platform/sleep_watch.h"
#include "platform/visible_controls.h"
#include "screens/schedule_card.h"
#include "suite_theme.h"
#include "tray.h"
#include "update/quiet_relaunch.h"
#include "update/sparkle_updater.h"
#include "update/update_controller.h"
#include "views/sign_in_guard.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QTextStream>
#include <QThreadPool>
#include <variant>

namespace {
// The report, or why there is none: QCoro's waitFor never returns from a task that throws.
QCoro::Task<std::variant<DiagnosticsReport, QString>>
diagnosticsOrError(QProcessEnvironment environment, AppLog& log) {
    try {
        auto gathered = runningServiceDiagnostics(std::move(environment), log);
        co_return co_await std::move(gathered);
    } catch (...) {
        co_return errorText(std::current_exception());
    }
}

// The command line's own requests, answered before the single-instance guard and without a
// window: a copy asked for diagnostics leaves a running one alone and hands it nothing.
int answerCommandLine(const LaunchRequest& request, int& argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (request.action) {
    case LaunchRequest::Action::help:
        out << launchUsage();
        return 0;
    case LaunchRequest::Action::version:
        out << "Tessil " << bundleVersion().value_or(QStringLiteral("unknown")) << '\n';
        return 0;
    case LaunchRequest::Action::unknownOption:
        err << "tessil: unknown option " << request.option << "\n\n" << launchUsage();
        return 2;
    case LaunchRequest::Action::diagnostics: {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A log of its own: the running copy's file is not this copy's to write.
        AppLog log(std::nullopt, SystemClock::instance(), AppLog::defaultSizeLimit,
                   environment.value(QStringLiteral("HOME")));
        const auto outcome = QCoro::waitFor(diagnosticsOrError(environment, log));
        if (const auto* failure = std::get_if<QString>(&outcome)) {
            err << "tessil: " << visibleControls(*failure) << '\n';
            return 1;
        }
        const auto& report = std::get<DiagnosticsReport>(outcome);
        out << report.text << '\n';
        if (report.unread.isEmpty())
            return 0;
        // What could be read is out; a script still learns that the report is not whole.
        err << "tessil: could not read all of the service's diagnostics: "
            << report.unread.join(QStringLiteral("; ")) << '\n';
        return 1;
    }
    case LaunchRequest::Action::open:
        break;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    keepProcessLean();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const LaunchRequest request = readLaunchArguments(arguments);
        request.action != LaunchRequest::Action::open)
        return answerCommandLine(request, argc, argv);

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const bool preview = isPreviewBuild(environment);

    // A second copy would start a second service and stop the first one's when it quits. It
    // hands over before any window system is opened: a launch by a timer may have no display.
    SingleInstance single(SingleInstance::defaultSocketPath(environment));
    if (single.handOver(arguments))
        return 0;

    QApplication application(argc, argv);
    // Qt's raster engine splits every large fill across the global pool and waits for it, so
    // more than one helper buys nothing; letting it retire soon after painting stops leaves
    // the UI thread alone while the window rests.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(1000);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // the one locale
    application.setApplicationName(QStringLiteral("Tessil"));
    application.setOrganizationName(QStringLiteral("Velquor"));
    // Docks, switchers and Wayland compositors match the window to its launcher by this name.
    application.setDesktopFileName(QStringLiteral("com.velquor.tessil"));

    // One store serves everyone below. It is read before later launches are taken, so that a
    // start-up stuck on it could not leave them all handed to a copy that never opens.
    const auto preferences = std::make_shared<SettingsPreferences>();
    single.listen();

    application.setWindowIcon(suiteAppIcon());

    // A launch at login must not show the window, nor the relaunch after an automatic update.
    const QString background = QStringLiteral("--background");
    const bool quiet = launchedInBackground(application.arguments()) ||
                       consumeQuietRelaunch(*preferences, SystemClock::instance().now());

    const CloudSetup cloud = initializeCloud(environment);
    AppStateSetup setup;
    setup.environment = environment; // shared, not read again
    setup.preferences = preferences;
    setup.auth = cloud.auth;
    setup.seats = cloud.seats;
    const DesktopFacilities desktop =
        DesktopFacilities::forPlatform(environment, QCoreApplication::applicationFilePath());
    if (!preview)
        setup.alwaysOn = std::make_shared<DesktopAlwaysOn>(desktop.wakeAgent, desktop.loginItem);
    setup.mic = desktop.mic;
    AppState state(std::move(setup));
    state.urlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Linux updates come from the package manager: no native updater answers there, so updates
    // stay off and the tray offers none.
    std::unique_ptr<SparkleUpdater> updater;
    std::unique_ptr<UpdateController> updates;
    if (!preview) {
        updater = std::make_unique<SparkleUpdater>(
            std::make_shared<AbsentChannel>(QStringLiteral("tessil/updater")));
        UpdateSetup updateSetup;
        updateSetup.environment = environment;
        updateSetup.preferences = preferences;
        updates = std::make_unique<UpdateController>(state, *updater, std::move(updateSetup));
    }
    TrayController* tray = nullptr; // built right after the window, before any close can come
    MainWindow window(
        windowTitle(preview), [&tray] { tray->closeRequested(); },
        [&state] { state.quitEverything(); }, preferences);
    window.setLeaveCheck([&window] { return ScheduleCard::mayLeaveAll(&window); });
    TraySetup traySetup;
    traySetup.quietStart = quiet;
    traySetup.showWindowMenu = [&window](bool shown) { window.setMenuShown(shown); };
    if (updates) {
        traySetup.updateMenu = [&updates] {
            if (!updates->started())
                return UpdateMenu::none;
            return updates->updateReady() ? UpdateMenu::ready : UpdateMenu::check;
        };
        traySetup.operatorUpdate = [&updates] { updates->operatorUpdate(); };
    }
    traySetup.notifier = desktop.notifier;
    TrayController trayController(state, window, std::move(traySetup));
    tray = &trayController;
    if (updates)
        QObject::connect(updates.get(), &UpdateController::changed, &trayController,
                         &TrayController::sync);
    state.notifier = trayController.notifier();
    state.windowShown = [&trayController] { return trayController.windowShown(); };
    state.onQuit = [] { QCoreApplication::exit(0); };
    const SignInGuard signInGuard(state, window, SystemClock::instance());
    const std::unique_ptr<SleepWatch> sleepWatch = SleepWatch::forPlatform();
    QObject::connect(sleepWatch.get(), &SleepWatch::woke, &state, &AppState::woke);
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::requested, &state,
                     [&state] { state.quitEverything(); });
    const SessionEnd sessionEnd(application);
    QObject::connect(&sessionEnd, &SessionEnd::requested, &state,
                     [&state] { state.quitEverything(); });

    auto* root = new TessilApp(state, SystemClock::instance(), false, [&trayController, &updates] {
        if (updates)
            updates->init(); // not waited for
        trayController.init();
    });
    window.setContent(root);
    QObject::connect(&single, &SingleInstance::launched, &window,
                     [&background, &trayController](const QStringList& arguments) {
                         if (arguments.contains(background)) {
                             appLog(QStringLiteral("a later launch ran in the background"));
                             return;
                         }
                         appLog(QStringLiteral("a later launch brings the window forward"));
                         trayController.showWindow();
                     });
    if (!quiet)
        trayController.showWindow();
    return application.exec();
}
