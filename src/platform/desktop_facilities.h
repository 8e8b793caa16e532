#pragma once

#include "platform/desktop_notifier.h"
#include "platform/login_item.h"
#include "platform/mic_access.h"
#include "platform/wake_agent.h"

#include <QProcessEnvironment>
#include <memory>

// What differs between the desktops Tessil runs on, chosen here and nowhere else. A facility the
// desktop does not have is null, and its users do without it.
struct DesktopFacilities {
    std::shared_ptr<WakeAgent> wakeAgent;
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<MicAccess> mic;            // none: the service is told nothing about it
    std::shared_ptr<DesktopNotifier> notifier; // none: the tray's own bubble

    // executable: what the login and wake entries start.
    static DesktopFacilities forPlatform(const QProcessEnvironment& environment,
                                         const QString& executable);
};

// Whether System Settings panes (x-apple.systempreferences links) open on this computer.
bool opensSettingsPanes();
