#include "main_app.h"

#include "app_state/app_state.h"
#include "main_screens.h"
#include "screens/first_run_screen.h"
#include "screens/main_screen.h"
#include "screens/terms_update_screen.h"
#include "theme/suite_theme.h"
#include "views/fade.h"
#include "views/plain_tool_tips.h"

#include <QApplication>
#include <QPointer>
#include <QStackedLayout>

bool isPreviewBuild(const QProcessEnvironment& environment) {
    return environment.value(QStringLiteral("VQTESSIL_PREVIEW")) == QLatin1String("1");
}

QString windowTitle(bool preview) {
    return preview ? QStringLiteral("Tessil Preview") : QStringLiteral("Tessil");
}

TessilApp::TessilApp(AppState& state, Clock& clock, bool animationsDisabled,
                     std::function<void()> afterInit, QWidget* parent)
    : QWidget(parent), state_(state), clock_(clock), animationsDisabled_(animationsDisabled),
      afterInit_(std::move(afterInit)), stack_(new QStackedLayout(this)) {
    qApp->installEventFilter(new PlainToolTips(this));
    connect(&state_, &AppState::changed, this, &TessilApp::_rebuild);
    connect(&look_, &DesktopLook::changed, this, [this] {
        if (themeShown_ == ThemeMode::system)
            _applyTheme();
    });
    _rebuild();
    // The splash minimum counts from the first frame, drawn as soon as the event loop runs.
    splashTimer_ = clock_.start(milliseconds(0), [this] {
        splashTimer_ = clock_.start(milliseconds(_animationsOff() ? 900 : 2400), [this] {
            splashTimer_ = Timer();
            splashDone_ = true;
            _rebuild();
        });
    });
    _start();
}

TessilApp::~TessilApp() {
    splashTimer_ = Timer();
    state_.dispose();
}

QCoro::Task<> TessilApp::_start() {
    QPointer<TessilApp> self(this);
    co_await state_.init();
    if (self && afterInit_)
        afterInit_();
}

void TessilApp::_retry() {
    retrying_ = true;
    if (fatal_)
        fatal_->setTrying(true);
    state_.init();
}

TessilApp::Route TessilApp::route() const {
    if (state_.fatal() || retrying_)
        return Route::fatal;
    if (!state_.status() || state_.starting() || !splashDone_)
        return Route::splash;
    if (state_.status()->needsSetup() || state_.firstRunPending())
        return Route::firstRun;
    if (state_.status()->termsCurrent() || state_.termsDeferred())
        return Route::main;
    return Route::terms;
}

QWidget* TessilApp::_screenFor(Route route) {
    switch (route) {
    case Route::fatal:
        fatal_ = new FatalScreen(clock_, [this] { _retry(); });
        return fatal_;
    case Route::splash:
        splash_ = new Splash(_animationsOff());
        return splash_;
    case Route::main:
        return new MainScreen(state_);
    case Route::firstRun:
        return new FirstRunScreen(state_, !_animationsOff());
    case Route::terms:
        break;
    }
    return new TermsUpdateScreen(state_);
}

// The new theme applies at once; a picture of the old one on top fades out over 200 ms.
void TessilApp::_fadeFrom(const QPixmap& before) {
    fadeFrom(window(), before, QStringLiteral("theme-fade"));
}

void TessilApp::_applyTheme() {
    applySuiteTheme(*qApp, prefersDark(*themeShown_, look_.prefersDark()));
}

void TessilApp::_rebuild() {
    // An attempt ends when it fails, or when the service answers and has stopped stopping; a
    // service that comes up only to exit again must not flash the other screens meanwhile.
    if (retrying_ && (state_.fatal() || (state_.status() && !state_.starting() &&
                                         !state_.supervisor().keepsStopping())))
        retrying_ = false;
    if (themeShown_ != state_.themeMode()) {
        const bool change = themeShown_.has_value() && isVisible() && !_animationsOff();
        themeShown_ = state_.themeMode();
        if (change)
            _fadeFrom(window()->grab());
        _applyTheme();
        if (change && themeShown_ == ThemeMode::system)
            look_.refresh(); // the desktop's choice may have changed since it was read
    }
    const Route next = route();
    if (shown_ != next) {
        QWidget* old = stack_->currentWidget();
        splash_ = nullptr;
        fatal_ = nullptr;
        QWidget* screen = _screenFor(next);
        stack_->addWidget(screen);
        stack_->setCurrentWidget(screen);
        if (old) {
            stack_->removeWidget(old);
            old->deleteLater();
        }
        shown_ = next;
    }
    if (splash_)
        splash_->setMessage(state_.justUpdated() ? std::optional(QStringLiteral(
                                                       "Tessil just updated — starting up…"))
                                                 : std::nullopt);
    if (fatal_) {
        fatal_->setTrying(retrying_);
        if (state_.fatal())
            fatal_->present(
                {*state_.fatal(), state_.tried(), state_.fatalDetail(),
                 state_.status() ? std::optional(state_.status()->version()) : std::nullopt});
    }
    _showTitle();
}

void TessilApp::_showTitle() {
    QWidget* top = window();
    if (top != titled_) {
        titled_ = top;
        plainTitle_ = top->windowTitle();
    }
    const bool control = shown_ == Route::main && state_.status() && state_.status()->armed();
    const QString title = control ? plainTitle_ + QStringLiteral(" — Control Mode") : plainTitle_;
    if (top->windowTitle() != title)
        top->setWindowTitle(title);
}
