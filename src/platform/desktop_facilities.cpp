#include "platform/desktop_facilities.h"

#include "platform/process_runner.h"

DesktopFacilities DesktopFacilities::forPlatform(const QProcessEnvironment& environment,
                                                 const QString& executable) {
    const auto runner = std::make_shared<QProcessRunner>();
    DesktopFacilities facilities;
#ifdef Q_OS_MACOS
    // The system's own login items need the native side; the login agent stands in.
    Q_UNUSED(executable);
    facilities.wakeAgent =
        std::make_shared<LaunchdWakeAgent>(environment, runner, WakeAgent::debugConsole());
    facilities.loginItem = std::make_shared<UnavailableLoginItem>();
#else
    facilities.wakeAgent = std::make_shared<SystemdWakeAgent>(environment, runner, executable,
                                                              WakeAgent::debugConsole());
    facilities.loginItem = std::make_shared<XdgAutostartItem>(environment, executable);
#endif
#ifdef Q_OS_LINUX
    facilities.mic = std::make_shared<DeviceMicAccess>();
    facilities.notifier = std::make_shared<FreedesktopNotifier>();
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
