/*
 * Turns StateNews signals into desktop notifications. Whether the window is shown is asked as each
 * one arrives, and while it is, nothing is sent.
 */
#include "app_state/desktop_news.h"

#include "platform/desktop_notifier.h"

DesktopNews::DesktopNews(const StateNews& news, std::shared_ptr<DesktopNotifier> notifier,
                         std::function<bool()> windowShown, QObject* parent)
    : QObject(parent), news_(news), notifier_(std::move(notifier)),
      windowShown_(std::move(windowShown)) {
    connect(&news_, &StateNews::controlModeEnded, this,
            [this](StateNews::ModeEnd why) { _tell(StateNews::modeEndText(why)); });
}

void DesktopNews::tellOutages() {
    // Each call connects once more, so a second one would show an outage twice.
    connect(&news_, &StateNews::outageBegan, this, &DesktopNews::_tell);
}

void DesktopNews::_tell(const QString& text) {
    if (!windowShown_())
        notifier_->show(QStringLiteral("Tessil"), text);
}
