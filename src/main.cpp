#include "app_state/app_state.h"
#include "auth/supabase_config.h"
#include "base/errors.h"
#include "command_line.h"
#include "main_app.h"
#include "main_session.h"
#include "main_window.h"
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
#include "theme/suite_theme.h"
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
        desktopFacilities(environment, QCoreApplication::applicationFilePath());
    if (!preview)
        setup.alwaysOn = desktop.alwaysOn;
    setup.mic = desktop.mic;
    setup.urlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    setup.onQuit = [] { QCoreApplication::exit(0); };
    AppState state(std::move(setup));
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
    const SignInGuard signInGuard(state, window, SystemClock::instance());
    QObject::connect(desktop.sleepWatch.get(), &SleepWatch::woke, &state, &AppState::woke);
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
