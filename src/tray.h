#pragma once

#include "app_state/app_state.h"
#include "app_state/desktop_news.h"
#include "base/clock.h"
#include "worker/models.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class DesktopNotifier;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// What the menu offers for software updates: nothing without a running updater.
enum class UpdateMenu { none, check, ready };

// One entry of the tray's menu; a separator has no key and no label.
struct TrayMenuItem {
    QString key;
    QString label;
    bool separator = false;
    bool enabled = true;
    bool operator==(const TrayMenuItem&) const = default;
};

// `remainingS`: Control Mode's seconds left as counted here, in place of the status's own count.
QList<TrayMenuItem> trayMenuItems(const std::optional<TessilStatus>& status, UpdateMenu update,
                                  ServiceLink link = ServiceLink::answering,
                                  std::optional<double> remainingS = std::nullopt);
// "unreachable" while the service cannot be reached, else "apply" in Control Mode and
// "advisory" otherwise (the looks are drawn in brand_icons).
QString trayIconKind(const std::optional<TessilStatus>& status, ServiceLink link);
// "Tessil — {console} · {mode}", or "Tessil" before the first status; what the link says
// instead while the service does not answer.
QString trayTooltip(const std::optional<TessilStatus>& status,
                    ServiceLink link = ServiceLink::answering,
                    std::optional<double> remainingS = std::nullopt);

struct TraySetup {
    bool quietStart = false; // the window stays hidden at start
    // none: the tray icon's own message bubble
    std::shared_ptr<DesktopNotifier> notifier;
    // none: asks the desktop whether it has a system tray
    std::function<bool()> trayAvailable;
    // Shows or hides the window's own menu with Quit, wanted while no tray offers one.
    std::function<void(bool)> showWindowMenu;
    // Both none without an updater.
    std::function<UpdateMenu()> updateMenu;
    std::function<void()> operatorUpdate;
};

// The tray icon and its menu, the window's close rule and the news told while the window is
// out of sight. Once set up, closing the window hides it and the tray brings it back; on a
// desktop without a system tray it minimises instead, since nothing could bring a hidden window
// back, and the window's own menu offers Quit. Before setup closing quits.
class TrayController : public QObject {
    Q_OBJECT
public:
    TrayController(AppState& state, QWidget& window, TraySetup setup = {});
    ~TrayController() override;

    // Once, after the first attempt to reach the service has finished.
    QCoro::Task<> init();
    void showWindow();
    bool windowShown() const;
    // The window's close button.
    void closeRequested();
    // Brings icon, tooltip and menu in line with the state; also due when the updater changes.
    void sync();

    bool setUp() const;
    QSystemTrayIcon& icon() const { return *icon_; }
    QMenu& menu() const { return *menu_; }
    // The look last shown ("advisory", "apply", "unreachable"); empty while no icon is shown.
    QString iconKind() const { return iconKind_; }

private:
    void _click(const QString& key);
    void _setMenu(const QList<TrayMenuItem>& items);
    // The window's own menu is there exactly while no tray is.
    void _syncWindowMenu(bool trayShown);

    AppState& state_;
    QWidget& window_;
    TraySetup setup_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_;
    std::shared_ptr<DesktopNotifier> notifier_;
    DesktopNews news_;
    QString iconKind_;
    Timer silenceCheck_; // looks again once the last status would be old
    QList<TrayMenuItem> items_;
    QList<QAction*> actions_;
    bool windowMenuShown_ = false;
};
