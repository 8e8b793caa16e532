#include "tray.h"

#include "app_state/app_state.h"
#include "platform/desktop_notifier.h"
#include "theme/brand_icons.h"
#include "theme/suite_theme.h"
#include "views/common.h"
#include "wording/language.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {
// The console as the status tells of its link to it: its name only while it is connected.
QString consoleWords(const TessilStatus& status) {
    for (const StatusLine& line : StatusSummary::of(status).lines)
        if (line.id == QLatin1String("console-line"))
            return line.text;
    return status.consoleLabel();
}

QString statusLine(const std::optional<TessilStatus>& status, ServiceLink link,
                   std::optional<double> remainingS) {
    switch (link) {
    case ServiceLink::down:
        return QStringLiteral("The Tessil service isn't running");
    case ServiceLink::reconnecting:
        return QStringLiteral("Reconnecting to the Tessil service…");
    case ServiceLink::silent:
    case ServiceLink::answering:
        break;
    }
    if (!status)
        return QStringLiteral("Starting…");
    const QString line =
        QStringLiteral("%1 · %2").arg(consoleWords(*status), modeChip(*status, remainingS));
    // What it last said, marked as such: a countdown that stands still is no surprise.
    return link == ServiceLink::silent ? line + QStringLiteral(" — waiting for the service") : line;
}

bool inControlMode(const std::optional<TessilStatus>& status) {
    return status && status->mode() == QLatin1String("APPLY");
}

// The icon's own bubble, for desktops whose notices come through the tray.
class TrayMessage : public DesktopNotifier {
public:
    explicit TrayMessage(QSystemTrayIcon* icon) : icon_(icon) {}
    void show(const QString& title, const QString& text) override {
        if (icon_) // the state may outlive the tray at the very end
            icon_->showMessage(title, text, QSystemTrayIcon::Information);
    }

private:
    QPointer<QSystemTrayIcon> icon_;
};
} // namespace

QList<TrayMenuItem> trayMenuItems(const std::optional<TessilStatus>& status, UpdateMenu update,
                                  ServiceLink link, std::optional<double> remainingS) {
    const TrayMenuItem separator{{}, {}, true};
    const bool control = inControlMode(status);
    // The way back to Safe Mode stays while the service is there to hear it; the way into
    // Control Mode only while it answers and may switch.
    const bool reachable = link == ServiceLink::answering || link == ServiceLink::silent;
    const bool armable =
        control ? reachable
                : link == ServiceLink::answering && status && status->ready() && status->canApply();
    QList<TrayMenuItem> items;
    items << TrayMenuItem{QStringLiteral("status"), statusLine(status, link, remainingS), false,
                          false};
    items << separator;
    if (status && !status->termsCurrent())
        items << TrayMenuItem{QStringLiteral("terms"), QStringLiteral("Accept new terms…")};
    items << TrayMenuItem{QStringLiteral("open"), QStringLiteral("Open Tessil")};
    items << TrayMenuItem{QStringLiteral("arm"),
                          control ? QStringLiteral("Back to Safe Mode")
                                  : QStringLiteral("Switch to Control Mode…"),
                          false, armable};
    items << separator;
    if (update != UpdateMenu::none)
        items << TrayMenuItem{QStringLiteral("update"), update == UpdateMenu::ready
                                                            ? QStringLiteral("Restart to Update")
                                                            : QStringLiteral("Check for Updates…")};
    items << TrayMenuItem{QStringLiteral("quit"), QStringLiteral("Quit Tessil")};
    return items;
}

QString trayIconKind(const std::optional<TessilStatus>& status, ServiceLink link) {
    // Nothing answers: no Control Mode can be under way that Tessil could end, and the rest is
    // unknown.
    if (link == ServiceLink::reconnecting || link == ServiceLink::down)
        return QStringLiteral("unreachable");
    return inControlMode(status) ? QStringLiteral("apply") : QStringLiteral("advisory");
}

QString trayTooltip(const std::optional<TessilStatus>& status, ServiceLink link,
                    std::optional<double> remainingS) {
    if (!status && link == ServiceLink::answering)
        return QStringLiteral("Tessil");
    return QStringLiteral("Tessil — ") + statusLine(status, link, remainingS);
}

TrayController::TrayController(AppState& state, QWidget& window, TraySetup setup)
    : state_(state), window_(window), setup_(std::move(setup)), menu_(std::make_unique<QMenu>()),
      icon_(new QSystemTrayIcon(this)),
      notifier_(setup_.notifier ? setup_.notifier : std::make_shared<TrayMessage>(icon_)),
      news_(state.news(), notifier_, [this] { return windowShown(); }) {
    if (!setup_.trayAvailable)
        setup_.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    menu_->setObjectName(QStringLiteral("tray-menu"));
    icon_->setContextMenu(menu_.get());
}

TrayController::~TrayController() = default;

QCoro::Task<> TrayController::init() {
    // Only a quit ends the program; a hidden window is no reason to.
    qApp->setQuitOnLastWindowClosed(false);
    // The right button opens the context menu by itself; the left one is asked to.
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger)
                    menu_->popup(QCursor::pos());
            });
    connect(&state_, &AppState::changed, this, &TrayController::sync);
    news_.tellOutages();
    // A background launch still needs the operator for the first run.
    if (setup_.quietStart && !setUp())
        showWindow();
    sync();
    co_return;
}

bool TrayController::setUp() const {
    const auto& status = state_.status();
    return status && !status->needsSetup() && !state_.firstRunPending();
}

void TrayController::showWindow() {
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

bool TrayController::windowShown() const {
    return window_.isVisible() && !window_.isMinimized();
}

void TrayController::closeRequested() {
    if (!setUp())
        state_.quitEverything();
    else if (setup_.trayAvailable())
        window_.hide();
    else { // in the task bar, where a relaunch also finds it; only Quit ends the program
        _syncWindowMenu(false);
        window_.showMinimized();
    }
}

void TrayController::_syncWindowMenu(bool trayShown) {
    if (setup_.showWindowMenu && trayShown == windowMenuShown_) {
        windowMenuShown_ = !trayShown;
        setup_.showWindowMenu(windowMenuShown_);
    }
}

void TrayController::sync() {
    _syncWindowMenu(setup_.trayAvailable());
    if (!setUp()) {
        if (!iconKind_.isEmpty()) {
            icon_->hide();
            iconKind_.clear();
        }
        return;
    }
    const auto& status = state_.status();
    const ServiceLink link = state_.serviceLink();
    const QString kind = trayIconKind(status, link);
    if (kind != iconKind_) {
        icon_->setIcon(shippedIcon(trayIconFiles(kind), trayIconSides()));
        icon_->show();
        iconKind_ = kind;
    }
    // Control Mode's time left as the window counts it, also while the service is slow to say.
    const std::optional<double> remaining =
        inControlMode(status) ? std::optional(state_.applyRemainingNow()) : std::nullopt;
    const QString tooltip = trayTooltip(status, link, remaining);
    if (icon_->toolTip() != tooltip)
        icon_->setToolTip(tooltip);
    _setMenu(trayMenuItems(status, setup_.updateMenu ? setup_.updateMenu() : UpdateMenu::none, link,
                           remaining));
    // A service that stops answering changes nothing by itself, and one that answers again
    // with the same status neither: look again when the last status would be old, and while
    // it is, at each poll's pace.
    if (link == ServiceLink::answering && state_.statusAt()) {
        const qint64 age = state_.clock().msecsSinceEpoch() - *state_.statusAt();
        silenceCheck_ = state_.clock().start(milliseconds(AppState::silentAfter.count() - age),
                                             [this] { sync(); });
    } else if (link == ServiceLink::silent) {
        silenceCheck_ = state_.clock().start(milliseconds(2000), [this] { sync(); });
    } else {
        silenceCheck_ = Timer();
    }
}

void TrayController::_setMenu(const QList<TrayMenuItem>& items) {
    if (items == items_)
        return;
    const auto keys = [](const QList<TrayMenuItem>& list) {
        QStringList keys;
        for (const TrayMenuItem& item : list)
            keys << item.key;
        return keys;
    };
    // The same entries with other words are changed in place, so that an open menu stays open.
    if (keys(items) != keys(items_)) {
        menu_->clear();
        actions_.clear();
        for (const TrayMenuItem& item : items) {
            QAction* action = item.separator ? menu_->addSeparator() : menu_->addAction(QString());
            if (!item.separator) {
                action->setObjectName(QStringLiteral("tray-") + item.key);
                connect(action, &QAction::triggered, this, [this, key = item.key] { _click(key); });
            }
            actions_ << action;
        }
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        actions_[i]->setText(literalCaption(items[i].label)); // may name the console
        actions_[i]->setEnabled(items[i].enabled);
    }
    items_ = items;
}

void TrayController::_click(const QString& key) {
    if (key == QLatin1String("open")) {
        showWindow();
    } else if (key == QLatin1String("terms")) {
        state_.reviewTerms();
        showWindow();
    } else if (key == QLatin1String("arm")) {
        if (inControlMode(state_.status())) {
            state_.disarm();
        } else {
            showWindow();
            state_.requestArmConfirm();
        }
    } else if (key == QLatin1String("update")) {
        if (setup_.operatorUpdate)
            setup_.operatorUpdate();
    } else if (key == QLatin1String("quit")) {
        state_.quitEverything();
    }
}
