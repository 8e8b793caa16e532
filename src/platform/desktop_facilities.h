#pragma once

#include "platform/desktop_always_on.h"
#include "platform/desktop_notifier.h"
#include "platform/mic_access.h"
#include "platform/sleep_watch.h"

#include <QProcessEnvironment>
#include <memory>

// What differs between the desktops Tessil runs on, chosen here and nowhere else. A facility the
// desktop does not have is null, and its users do without it.
struct DesktopFacilities {
    std::shared_ptr<KeepReadyPolicy> alwaysOn; // open at login and the wake agent
    std::shared_ptr<MicAccess> mic;            // none: the service is told nothing about it
    std::shared_ptr<DesktopNotifier> notifier; // none: the tray's own bubble
    std::unique_ptr<SleepWatch> sleepWatch;    // never null: one that never fires
};

// This desktop's facilities. executable: what the login and wake entries start.
DesktopFacilities desktopFacilities(const QProcessEnvironment& environment,
                                    const QString& executable);

// Whether System Settings panes (x-apple.systempreferences links) open on this computer.
bool opensSettingsPanes();
