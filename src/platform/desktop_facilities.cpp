/*
 * Builds the set of desktop services for the platform being compiled for: the preprocessor
 * chooses, so nothing is probed at run time. One process runner is made per call and handed to the
 * wake agent.
 */
#include "platform/desktop_facilities.h"

#include "platform/login_item_xdg.h"
#include "platform/process_runner.h"
#include "platform/sleep_watch_logind.h"
#include "platform/wake_agent_launchd.h"
#include "platform/wake_agent_systemd.h"

DesktopFacilities desktopFacilities(const QProcessEnvironment& environment,
                                    const QString& executable) {
    const auto runner = std::make_shared<QProcessRunner>();
    DesktopFacilities facilities;
#ifdef Q_OS_MACOS
    // The system's own login items need the native side; the login agent stands in.
    Q_UNUSED(executable);
    facilities.alwaysOn = std::make_shared<DesktopAlwaysOn>(
        std::make_shared<LaunchdWakeAgent>(environment, runner, WakeAgent::debugConsole()),
        std::make_shared<UnavailableLoginItem>());
#else
    // This branch takes in each platform but macOS, while the next one needs Linux. Another Unix
    // would get the systemd agent and the autostart entry, yet neither mic nor notifier.
    facilities.alwaysOn = std::make_shared<DesktopAlwaysOn>(
        std::make_shared<SystemdWakeAgent>(environment, runner, executable,
                                           WakeAgent::debugConsole()),
        std::make_shared<XdgAutostartItem>(environment, executable));
#endif
#ifdef Q_OS_LINUX
    facilities.mic = std::make_shared<DeviceMicAccess>();
    facilities.notifier = std::make_shared<FreedesktopNotifier>();
    facilities.sleepWatch = std::make_unique<LogindSleepWatch>();
#else
    // The base class stands in, so sleepWatch can be used without a null check.
    facilities.sleepWatch = std::make_unique<SleepWatch>();
#endif
    return facilities;
}

bool opensSettingsPanes() {
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}
