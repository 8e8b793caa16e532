#pragma once

#include "app_state/state_news.h"

#include <QObject>
#include <functional>
#include <memory>

class DesktopNotifier;

// News that must not be missed also goes to the desktop while the window is out of sight:
// Control Mode ending by itself from the start, an outage once tellOutages() was called (what
// went wrong before is start-up's to show, not news).
class DesktopNews : public QObject {
    Q_OBJECT
public:
    DesktopNews(const StateNews& news, std::shared_ptr<DesktopNotifier> notifier,
                std::function<bool()> windowShown, QObject* parent = nullptr);
    // Once, when start-up is over.
    void tellOutages();

private:
    void _tell(const QString& text);

    const StateNews& news_;
    std::shared_ptr<DesktopNotifier> notifier_;
    std::function<bool()> windowShown_;
};
