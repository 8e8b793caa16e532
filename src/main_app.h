#pragma once

#include "base/theme_mode.h"

#include "base/clock.h"
#include "platform/desktop_look.h"

#include <QPointer>
#include <QProcessEnvironment>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppState;
class FatalScreen;
class Splash;
class QStackedLayout;

// True exactly when VQTESSIL_PREVIEW is "1".
bool isPreviewBuild(const QProcessEnvironment& environment);
// The window's title for the build flavour.
QString windowTitle(bool preview);

// The root view: which full-window screen shows is a function of AppState and splashDone,
// re-evaluated at every change. Screens are swapped only when the route changes; otherwise
// the current one updates in place. "Try again" keeps the fatal screen, trying, until the
// service is well or the attempt has failed. The window's title says when Control Mode is on.
class TessilApp : public QWidget {
    Q_OBJECT
public:
    enum class Route { fatal, splash, firstRun, main, terms };

    // afterInit runs once the first attempt to reach the service has finished;
    // animationsDisabled turns animation off whatever the desktop asks.
    TessilApp(AppState& state, Clock& clock, bool animationsDisabled,
              std::function<void()> afterInit = {}, QWidget* parent = nullptr);
    ~TessilApp() override;

    Route route() const;
    bool splashDone() const { return splashDone_; }

private:
    QCoro::Task<> _start();
    void _retry();
    void _rebuild();
    void _showTitle();
    QWidget* _screenFor(Route route);
    void _fadeFrom(const QPixmap& before);
    void _applyTheme();
    bool _animationsOff() const { return animationsDisabled_ || look_.animationsDisabled(); }

    AppState& state_;
    Clock& clock_;
    bool animationsDisabled_;
    DesktopLook look_;
    std::function<void()> afterInit_;
    bool splashDone_ = false;
    Timer splashTimer_;
    QStackedLayout* stack_;
    std::optional<Route> shown_;
    std::optional<ThemeMode> themeShown_;
    Splash* splash_ = nullptr;
    FatalScreen* fatal_ = nullptr;
    bool retrying_ = false;
    QPointer<QWidget> titled_; // the window whose title is shown, and that title as it was
    QString plainTitle_;
};
