#include "app_state.h"
#include "auth/supabase_config.h"
#include "main_app.h"
#include "main_window.h"
#include "platform/quit_signals.h"
#include "suite_theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const bool preview = isPreviewBuild(environment);

    QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // the one locale
    application.setApplicationName(QStringLiteral("Tessil"));
    application.setOrganizationName(QStringLiteral("Velquor"));
    application.setWindowIcon(suiteAppIcon());

    // A launch at login must not show the window.
    const bool quiet = application.arguments().contains(QStringLiteral("--background"));

    const CloudSetup cloud = initializeCloud(environment);
    AppStateSetup setup;
    setup.auth = cloud.auth;
    setup.seats = cloud.seats;
    AppState state(std::move(setup));
    state.urlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    MainWindow window(windowTitle(preview), [&state] { state.quitEverything(); });
    state.onQuit = [] { QCoreApplication::exit(0); };
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::requested, &state,
                     [&state] { state.quitEverything(); });

    auto* root = new TessilApp(state, SystemClock::instance(), false);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    if (!quiet) {
        window.show();
        window.raise();
        window.activateWindow();
    }
    return application.exec();
}
