#include "screens/main_screen.h"

#include "app_state/app_state.h"
#include "app_state/diagnostics.h"
#include "base/json_read.h"
#include "screens/account_card.h"
#include "screens/audio_input_card.h"
#include "screens/computers_card.h"
#include "screens/connections_card.h"
#include "screens/howto_card.h"
#include "screens/mode_card.h"
#include "screens/rating_row.h"
#include "screens/schedule_card.h"
#include "screens/settings_section.h"
#include "screens/status_card.h"
#include "screens/terms_needed_card.h"
#include "screens/users_card.h"
#include "theme/suite_theme.h"
#include "views/add_ai_dialog.h"
#include "views/audio_input_picker.h"
#include "views/common.h"
#include "views/connector_handoff.h"
#include "views/elided_label.h"
#include "views/message_banner.h"
#include "views/readiness_banner.h"
#include "views/steady_scroll.h"
#include "wording/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton* closeButton(const QString& objectName, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip); // the glyph alone says nothing read aloud
    button->setText(QStringLiteral("✕"));
    button->setAutoRaise(true);
    return button;
}

// The page's scroll area. Qt moves the focus on, and scrolls to it, when the control that
// had it is disabled or hidden; here a disabled control keeps the focus (it comes back when
// the action ends) and a hidden one hands it on without scrolling. Tab is served by the screen.
class PageScroll : public SteadyScroll {
public:
    PageScroll(std::function<void(QWidget*)> focusNear, QWidget* parent)
        : SteadyScroll(parent), focusNear_(std::move(focusNear)) {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    bool focusNextPrevChild(bool next) override {
        // The window's own: it may not be the active one yet (a dialog has just closed).
        QWidget* from = window()->focusWidget();
        const bool lost =
            from && widget()->isAncestorOf(from) && !(from->isVisible() && from->isEnabled());
        if (!lost)
            return QScrollArea::focusNextPrevChild(next);
        if (!from->isVisible())
            focusNear_(from);
        // else disabled while its action runs: it keeps the focus
        return true;
    }

private:
    std::function<void(QWidget*)> focusNear_;
};

// "For the next 15 minutes", "For the next minute", "For less than a minute".
QString forTheNext(int minutes) {
    if (minutes < 1)
        return QStringLiteral("For less than a minute");
    return minutes == 1 ? QStringLiteral("For the next minute")
                        : QStringLiteral("For the next %1 minutes").arg(minutes);
}
} // namespace

MainScreen::MainScreen(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("main-screen");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(_topBar());

    body_ = new QStackedWidget(this);
    body_->setObjectName("main-body");
    outer->addWidget(body_, 1);
    auto* waiting = new QWidget(body_);
    waiting->setObjectName("main-waiting");
    auto* waitingColumn = new QVBoxLayout(waiting);
    auto* progress = new QProgressBar(waiting);
    progress->setObjectName("main-progress");
    progress->setRange(0, 0);
    progress->setFixedWidth(160);
    progress->setTextVisible(false);
    waitingColumn->addWidget(progress, 0, Qt::AlignCenter);
    body_->addWidget(waiting);

    auto* scroll = scroll_ = new PageScroll([this](QWidget* gone) { _focusNear(gone); }, body_);
    scroll->setObjectName("main-scroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new ReadableColumn(20);
    page->setObjectName("main-page");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    // The layout's spacing skips hidden items, so a hidden card leaves no gap behind.
    column->setSpacing(cardGap);
    scroll->setWidget(page);
    body_->addWidget(scroll);
    // Over the page, not in it: a message coming or going moves nothing.
    banner_ = new MessageBanner(scroll);

    auto add = [column](QWidget* widget) { column->addWidget(widget); };
    termsPlace_ = _place("terms-place"); // its card is made the first time terms are due
    add(termsPlace_);
    readinessPlace_ = _place("readiness-place");
    static_cast<QVBoxLayout*>(readinessPlace_->layout())->setSpacing(cardGap);
    add(readinessPlace_);
    demoNote_ = smallText("Demo board — for trying Tessil out. Nothing from it is kept.",
                          "demo-note", page);
    add(demoNote_);

    residentHint_ = new QFrame(page);
    residentHint_->setObjectName("resident-hint");
    auto* hintRow = new QHBoxLayout(residentHint_);
    hintRow->setContentsMargins(12, 8, 6, 8);
    hintRow->addWidget(smallText(QStringLiteral("Tessil now lives in your %1 — look for its icon "
                                                "%2. Closing this window keeps it running.")
                                     .arg(trayWord(), trayPlaceWords()),
                                 "resident-hint-text", residentHint_),
                       1);
    auto* hintClose = closeButton("resident-hint-dismiss", "Got it", residentHint_);
    connect(hintClose, &QToolButton::clicked, this, [this] { state_.dismissResidentHint(); });
    hintRow->addWidget(hintClose, 0, Qt::AlignTop);
    add(residentHint_);

    // The warnings line sits right under the status card.
    auto* statusBlock = new QWidget(page);
    auto* statusColumn = new QVBoxLayout(statusBlock);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(0);
    statusCard_ = new StatusCard(
        [this] {
            state_.toggleDevMode();
            _load();
        },
        statusBlock);
    statusColumn->addWidget(statusCard_);

    warnings_ = new QWidget(statusBlock);
    auto* warningsRow = new QHBoxLayout(warnings_);
    warningsRow->setContentsMargins(4, 6, 0, 0);
    warningsRow->setSpacing(0);
    warningsLine_ = new ElidedLabel(warnings_); // names the alert address
    warningsLine_->setObjectName("warnings-line");
    warningsLine_->setProperty("role", "small");
    warningsChange_ = new QPushButton(QStringLiteral("Change"), warnings_);
    warningsChange_->setObjectName("warnings-change");
    warningsChange_->setProperty("kind", "link");
    warningsChange_->setFlat(true);
    warningsChange_->setCursor(Qt::PointingHandCursor);
    QFont underlined = warningsChange_->font();
    underlined.setUnderline(true);
    warningsChange_->setFont(underlined);
    connect(warningsChange_, &QPushButton::clicked, this, [this] {
        if (state_.status())
            _changeWarnings(*state_.status());
    });
    warningsRow->addWidget(warningsLine_);
    warningsRow->addWidget(smallText(" · ", "warnings-dot", warnings_));
    warningsRow->addWidget(warningsChange_);
    warningsRow->addStretch(1);
    statusColumn->addWidget(warnings_);
    add(statusBlock);

    rating_ = new RatingRow(page);
    connect(rating_, &RatingRow::rated, this,
            [this](std::optional<int> n) { state_.rateService(n); });
    add(rating_);

    modeCard_ = new ModeCard(page);
    connect(modeCard_, &ModeCard::armRequested, this, [this] {
        if (state_.status())
            _confirmArm(*state_.status());
    });
    connect(modeCard_, &ModeCard::disarmRequested, this, [this] { state_.disarm(); });
    add(modeCard_);
    connectionsCard_ = new ConnectionsCard(
        {.addYourAi = [this] { _addYourAi(); },
         .addShared = [this] { _addShared(); },
         .revokeShared = [this](const AiConnection& c) { _revoke(c, false); },
         .revokePersonal = [this](const SeatConnection& c) { _revoke(c, true); },
         .reveal =
             [this] {
                 revealed_ = true;
                 _rebuild();
             },
         .clock = &state_.clock(),
         .connectLink = [this] { return state_.connectUrl(); }},
        page);
    add(connectionsCard_);
    scheduleCard_ = new ScheduleCard(scheduleActions(state_), page);
    add(scheduleCard_);
    howToCard_ =
        new HowToCard([this](const QUrl& url) { return state_._openLink(url.toString()); }, page);
    add(howToCard_);
    QWidget* settingsPlace = _place("settings-place");
    settings_ = new SettingsSection(_settingsActions());
    _composeAccountCards();
    settingsPlace->layout()->addWidget(settings_);
    settingsPlace->show();
    add(settingsPlace);
    column->addStretch(1);

    // Tab and Enter reach the screen before the control that has the focus.
    qApp->installEventFilter(this);
    connect(&state_, &AppState::changed, this, &MainScreen::_rebuild);
    _rebuild();
    QTimer::singleShot(0, this, [this] { _load(); });
}

// -- The cards' wiring: what each card shows, read from the state, and what it asks, sent to it.

namespace {
// The picker's change callback. A coroutine of its own, not a lambda's: the picker may be
// replaced while the re-check runs, taking its callback with it.
QCoro::Task<> recheck(QPointer<AppState> state) {
    if (state) {
        auto rechecked = state->recheckReadiness();
        co_await std::move(rechecked);
    }
}

// The audio input picker on the connected service; after each change it has readiness checked
// again. The settings card and the audio input dialog both show one.
AudioInputPicker* makeAudioInputPicker(AppState& state) {
    return new AudioInputPicker(state.client(),
                                [state = QPointer<AppState>(&state)] { return recheck(state); });
}

// The help card's copy. The state stays while the report is gathered, whatever happens to the
// screen.
QCoro::Task<> copyDiagnostics(AppState& state) {
    try {
        auto gathered = collectDiagnostics(state);
        const QString report = co_await std::move(gathered);
        QGuiApplication::clipboard()->setText(report);
        state.say(QStringLiteral("Diagnostics copied — paste them into an email to the Tessil "
                                 "team"));
    } catch (...) {
        state.sayError(std::current_exception());
    }
}
} // namespace

void MainScreen::_presentCards() {
    scheduleCard_->present(scheduleInputs(state_));
    _presentSettings();
    _presentAccount();
}

void MainScreen::_composeAccountCards() {
    const auto open = [this](const QString& link) { _openLink(link); };
    settings_->setCard(SettingsSection::Slot::account, [this] {
        account_ = new AccountCard(_accountActions());
        _presentAccount();
        return account_.data();
    });
    settings_->setCard(SettingsSection::Slot::people, [this, open] {
        return new UsersCard(
            state_.clock(), [this] { return state_.users(); },
            [this](QString id) { return state_.setController(std::move(id)); }, open,
            state_.accountOrigin());
    });
    settings_->setCard(SettingsSection::Slot::computers, [this, open] {
        computers_ = new ComputersCard(
            state_.clock(), [this] { return state_.computers(); },
            state_.status() ? state_.status()->room() : RoomInfo(), open, state_.accountOrigin());
        return computers_.data();
    });
}

ScheduleCard::Actions MainScreen::scheduleActions(AppState& state) {
    return {
        .save = [&state](QJsonObject document) { return state.saveSchedule(std::move(document)); },
        .load = [&state] { return state.getSchedule(); }};
}

ScheduleCard::Inputs MainScreen::scheduleInputs(const AppState& state) {
    const std::optional<TessilStatus>& status = state.status();
    return {.demo = status && status->isDemoBoard(),
            .statusTz = status ? status->scheduleTz() : QString(),
            .busy = state.busy()};
}

// The settings cards' intent, to the state.
SettingsSection::Actions MainScreen::_settingsActions() {
    return {
        .addYourAi = [this] { _addYourAi(); },
        .setThemeMode = [this](ThemeMode mode) { state_.setThemeMode(mode); },
        .saveOperator = [this](const QString& text) { state_.saveOperator(text); },
        .saveWarningsTo = [this](const QString& text) { state_.setAlertEmail(text); },
        .setOpenByItself = [this](bool on) { state_.setOpenByItself(on); },
        .audioInputPicker = [this] { return makeAudioInputPicker(state_); },
        .copyDiagnostics = [&state = state_] { return copyDiagnostics(state); },
        .saveCalvio =
            [this](QString path, int channel, QString model) {
                return state_.saveCalvioSettings(std::move(path), channel, std::move(model));
            },
        .refreshPairing = [this] { return state_.pairingRefresh(); },
        .clock = &state_.clock(),
        .connectLink = [this] { return state_.connectUrl(); },
    };
}

// What the settings cards show, from the state.
void MainScreen::_presentSettings() {
    settings_->present({.status = state_.status(),
                        .busy = state_.busy(),
                        .signInBuild = state_.auth() != nullptr,
                        .devMode = state_.devMode(),
                        .themeMode = state_.themeMode(),
                        .ownerEmail = state_.ownerEmail(),
                        .client = state_.client(),
                        .openByItself = state_.openByItself(),
                        .openByItselfProblem = state_.openByItselfProblem()});
}

AccountCard::Actions MainScreen::_accountActions() {
    return {.signOut = [this] { state_.signOut(); },
            .addYourAi = [this] { _addYourAi(); },
            .signIn = [this] { _signIn(); },
            .claim = [this] { return state_.claimCampus(); },
            .reload = [this] { _load(); }};
}

AccountCard::Inputs MainScreen::accountInputs(const AppState& state) {
    const std::optional<TessilStatus>& status = state.status();
    return {.signedIn = state.signedIn(),
            .busy = state.busy(),
            .email = state.authEmail(),
            .seats = state.memberships(),
            .productionCampus = status && status->campusIsProduction(),
            .memberOfCampus = state.memberOfCurrentCampus(),
            .campusSlug = status ? status->campusSlug() : QString()};
}

void MainScreen::_presentAccount() {
    if (account_)
        account_->present(accountInputs(state_));
}

// An account-website link; a failure to open it only goes to the log.
void MainScreen::_openLink(const QString& link) {
    state_._openLink(state_.accountLink(link));
}

// Where the cards of other areas go; empty and hidden until they arrive.
QWidget* MainScreen::_place(const QString& objectName) {
    auto* place = new QWidget;
    place->setObjectName(objectName);
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    place->hide();
    return place;
}

QWidget* MainScreen::_topBar() {
    auto* bar = topBar_ = new ReadableColumn(20, this);
    bar->setObjectName("top-bar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 8);
    row->setSpacing(10);
    row->addWidget(new SuiteMarkIcon(26, bar));
    auto* wordmark = suiteWordmark(18, bar);
    wordmark->setObjectName("wordmark");
    wordmark->setMinimumWidth(0);
    row->addWidget(wordmark);
    glyph_ = plainLabel(bar);
    glyph_->setObjectName("mode-glyph");
    QFont glyphFont = glyph_->font();
    glyphFont.setPixelSize(18);
    glyph_->setFont(glyphFont);
    row->addWidget(glyph_);
    // Control Mode shows from the top of the window too, wherever the page is scrolled.
    modeChip_ = new TitleChip(QStringLiteral("Control Mode"), bar);
    modeChip_->setObjectName("mode-chip");
    modeChip_->setProperty("mode", "control");
    row->addWidget(modeChip_);
    devChip_ = new TitleChip(QStringLiteral("Dev"), bar);
    devChip_->setObjectName("dev-chip");
    row->addWidget(devChip_);
    row->addStretch(1);
    auto* refresh = new QToolButton(bar);
    refresh->setObjectName("refresh");
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(refresh->toolTip());
    refresh->setText(QStringLiteral("↻"));
    refresh->setAutoRaise(true);
    refresh->setShortcut(QKeySequence::Refresh); // F5 here, Cmd+R on a Mac
    connect(refresh, &QToolButton::clicked, this, [this] {
        state_.refresh();
        _load();
    });
    row->addWidget(refresh);
    return bar;
}

void MainScreen::_rebuild() {
    _presentCards();
    const std::optional<TessilStatus>& status = state_.status();
    _serveRequests(status);
    body_->setCurrentIndex(status ? 1 : 0);
    setShown(devChip_, state_.devMode());
    if (!status) {
        setTextIfChanged(glyph_, QStringLiteral("◐"));
        glyph_->setToolTip(QStringLiteral("Tessil"));
        glyph_->setAccessibleName(glyph_->toolTip());
        setShown(modeChip_, false);
        return; // nothing else shows before the first status
    }

    const bool termsDue = !status->termsCurrent();
    if (termsDue && termsPlace_->layout()->isEmpty())
        termsPlace_->layout()->addWidget(new TermsNeededCard([this] { state_.reviewTerms(); }));
    setShown(termsPlace_, termsDue);
    if (computers_)
        computers_->setRoom(status->room());
    _presentReadiness(*status);
    const bool demo = status->isDemoBoard();
    setShown(demoNote_, demo && !status->needsSetup());
    banner_->present(state_.message(), state_.messageDetails());
    setShown(residentHint_, state_.residentHintShown());
    _presentStatus();
    setShown(warnings_, !demo && isTrue(status->config(), "cloud"));
    setTextIfChanged(warningsLine_,
                     QStringLiteral("Warnings go to %1").arg(state_.warningsTo(*status)));
    warningsChange_->setEnabled(!state_.busy());
    setShown(rating_, status->ratingOffer().has_value());
    rating_->setBusy(state_.busy());
    _presentMode(*status);
    _presentConnections(*status);
}

void MainScreen::_presentStatus() {
    const std::optional<TessilStatus>& status = state_.status();
    silenceCheck_ = Timer();
    if (!status)
        return;
    // Told as the tray tells it: a stale status, or failing polls, is no longer the present.
    const ServiceLink link = state_.serviceLink();
    const qint64 age =
        state_.statusAt()
            ? std::max<qint64>(0, state_.clock().msecsSinceEpoch() - *state_.statusAt())
            : 0;
    const bool silent = link == ServiceLink::silent || link == ServiceLink::reconnecting;
    statusCard_->present(*status, state_.clock().now(),
                         silent ? std::optional<qint64>(age / 1000) : std::nullopt);
    // Nothing else would change it while no answer comes; out of sight, nothing is counted.
    if (!isVisible() || !state_.statusAt())
        return;
    if (link == ServiceLink::answering)
        silenceCheck_ = state_.clock().start(milliseconds(AppState::silentAfter.count() - age),
                                             [this] { _presentStatus(); });
    else if (silent)
        silenceCheck_ =
            state_.clock().start(milliseconds(1000 - age % 1000), [this] { _presentStatus(); });
}

void MainScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // What the status card and the countdown say may have grown old while out of sight.
    _presentStatus();
    if (const std::optional<TessilStatus>& status = state_.status())
        _presentMode(*status);
}

void MainScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    silenceCheck_ = Timer();
    tick_ = Timer();
    tickingFrom_.reset();
}

void MainScreen::_presentConnections(const TessilStatus& status) {
    connectionsCard_->present({.signedIn = state_.signedIn(),
                               .signInBuild = state_.auth() != nullptr,
                               .cloud = isTrue(status.config(), "cloud"),
                               .busy = state_.busy(),
                               .devMode = state_.devMode(),
                               .revealed = revealed_,
                               .shared = connections_,
                               .personal = state_.seatConnections(),
                               .now = state_.clock().now()});
    howToCard_->present({.connector = connector_,
                         .signInAvailable = state_.auth() != nullptr,
                         .signedIn = state_.signedIn(),
                         .minutes = status.applyTtlMinutes()});
}

void MainScreen::_presentMode(const TessilStatus& status) {
    const bool armed = status.armed();
    setTextIfChanged(glyph_, armed ? QStringLiteral("●") : QStringLiteral("◐"));
    setStyleProperty(glyph_, "mode", armed ? QStringLiteral("control") : QStringLiteral("safe"));
    setShown(modeChip_, armed);
    // Named by the mode, not by the tooltip's countdown, so it is not news every second.
    const QString mode = modeLabel(status.mode());
    if (glyph_->accessibleName() != mode)
        glyph_->setAccessibleName(mode);
    const double left = state_.applyRemainingNow();
    modeCard_->present(status, state_.busy(), left);
    _showRemainingTip(status, left);
    // The countdown goes on every second from each new status, which sets it right again; out
    // of sight it rests, and showing the screen sets it right.
    if (!armed || !isVisible()) {
        tick_ = Timer();
        tickingFrom_.reset();
    } else if (tickingFrom_ != state_.statusAt()) {
        tickingFrom_ = state_.statusAt();
        tick_ = state_.clock().startPeriodic(milliseconds(1000), [this] { _tick(); });
    }
}

void MainScreen::_tick() {
    const std::optional<TessilStatus>& status = state_.status();
    if (!status)
        return;
    const double left = state_.applyRemainingNow();
    modeCard_->showRemaining(*status, left);
    _showRemainingTip(*status, left);
}

void MainScreen::_showRemainingTip(const TessilStatus& status, double remainingS) {
    const QString tip = modeChip(status, remainingS);
    if (glyph_->toolTip() != tip)
        glyph_->setToolTip(tip);
}

void MainScreen::_presentReadiness(const TessilStatus& status) {
    const std::optional<Readiness> readiness =
        status.isDemoBoard() ? std::nullopt : status.readiness();
    setShown(readinessPlace_, readiness.has_value());
    if (!readiness)
        return;
    // "Checking…" after a fix holds the banner's height, so the page stays where it was.
    int held = 0;
    if (readinessBanner_ && readinessBanner_->isVisible())
        held = readinessBanner_->height();
    else if (readinessChecking_ && readinessChecking_->isVisible())
        held = readinessChecking_->minimumHeight();
    if (!readinessBanner_) {
        auto* layout = readinessPlace_->layout();
        const LinkCheck opens = [this](const QString& link) { return state_.opensHere(link); };
        readinessChecking_ = new ReadinessChecking(*readiness, readinessPlace_);
        readinessBanner_ = new ReadinessBanner(
            *readiness, [this](const ReadinessReason& r) { state_.fixReadiness(r); },
            [this](const QString& console) { state_.chooseBoard(console); }, readinessPlace_);
        readinessBanner_->setLinkCheck(opens);
        readinessNotices_ = new ReadinessNotices(
            *readiness, [this](const ReadinessReason& r) { state_.openNotice(r); },
            [this](const ReadinessReason& r) { state_.dismissNotice(r); }, readinessPlace_);
        readinessNotices_->setLinkCheck(opens);
        readinessListening_ = new ReadinessListening(*readiness, readinessPlace_);
        for (QWidget* view : std::initializer_list<QWidget*>{
                 readinessChecking_, readinessBanner_, readinessNotices_, readinessListening_})
            layout->addWidget(view);
    } else {
        readinessChecking_->setReadiness(*readiness);
        readinessBanner_->setReadiness(*readiness);
        readinessNotices_->setReadiness(*readiness);
        readinessListening_->setReadiness(*readiness);
    }
    readinessChecking_->setMinimumHeight(readinessChecking_->isHidden() ? 0 : held);
    readinessBanner_->setEnabled(!state_.busy());
    // Each view shows itself only in its state; the place shows when one of them does.
    const auto views = {
        static_cast<QWidget*>(readinessChecking_), static_cast<QWidget*>(readinessBanner_),
        static_cast<QWidget*>(readinessNotices_), static_cast<QWidget*>(readinessListening_)};
    setShown(readinessPlace_, std::any_of(views.begin(), views.end(),
                                          [](QWidget* view) { return !view->isHidden(); }));
}

void MainScreen::_scrollIntoView(QWidget* widget) {
    if (!widget || !widget->isVisibleTo(scroll_->widget()))
        return;
    const int top = widget->mapTo(scroll_->widget(), QPoint(0, 0)).y() - cardGap;
    auto* animation = new QPropertyAnimation(scroll_->verticalScrollBar(), "value", this);
    animation->setDuration(300);
    animation->setEndValue(std::clamp(top, 0, scroll_->verticalScrollBar()->maximum()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainScreen::_serveRequests(const std::optional<TessilStatus>& status) {
    if (state_.scheduleFocusRequested()) {
        state_.clearScheduleFocusRequest();
        QTimer::singleShot(0, this, [this] { _scrollIntoView(scheduleCard_->editor()); });
    }
    if (state_.audioInputRequested()) {
        state_.clearAudioInputRequest();
        QTimer::singleShot(0, this, [this] { showAudioInputDialog(); });
    }
    if (state_.armConfirmRequested()) {
        state_.clearArmConfirmRequest();
        // Asked for while it could be served; one that can no longer be is dropped, not kept.
        if (const std::optional<QString> why = state_.armUnavailable())
            QTimer::singleShot(0, this, [this, why = *why] { state_.say(why); });
        else if (status && !status->armed())
            QTimer::singleShot(0, this, [this, status = *status] { _confirmArm(status); });
    }
}

QList<QWidget*> MainScreen::_focusOrder() const {
    QList<QWidget*> order;
    std::function<void(QWidget*)> visit;
    const std::function<void(QLayout*)> walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* widget = item->widget())
                visit(widget);
            else if (QLayout* inner = item->layout())
                walk(inner);
        }
    };
    visit = [&](QWidget* widget) {
        if (widget == scheduleCard_) {
            // The schedule card keeps its own order: its focus chain.
            const QWidget* top = window();
            for (QWidget* w = top->nextInFocusChain(); w != top; w = w->nextInFocusChain())
                if (scheduleCard_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
                    order << w;
        } else if (widget->focusPolicy() & Qt::TabFocus) {
            order << widget;
        } else if (QLayout* layout = widget->layout()) {
            walk(layout);
        }
    };
    visit(topBar_);
    visit(banner_);
    visit(scroll_->widget());
    return order;
}

bool MainScreen::_moveFocus(bool forward) {
    const QList<QWidget*> order = _focusOrder();
    QWidget* focused = QApplication::focusWidget();
    const auto holds = [focused](QWidget* w) {
        return focused && (w == focused || w->isAncestorOf(focused));
    };
    const qsizetype at = std::find_if(order.begin(), order.end(), holds) - order.begin();
    const qsizetype count = order.size();
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype from = at == count ? (forward ? -1 : count) : at;
        QWidget* next = order[((from + (forward ? step : -step)) % count + count) % count];
        if (!next->isVisible() || !next->isEnabled())
            continue;
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (scroll_->widget()->isAncestorOf(next))
            scroll_->ensureWidgetVisible(next);
        return true;
    }
    return false;
}

void MainScreen::_focusNear(QWidget* gone) {
    // A control shown in its stead beside it (Safe Mode's button for Control Mode's) takes the
    // focus; it has no place of its own yet. Otherwise the next one below where it was.
    const int top = gone->mapTo(this, QPoint(0, 0)).y();
    QWidget* below = nullptr;
    for (QWidget* w : _focusOrder()) {
        if (w == gone || !w->isVisible() || !w->isEnabled())
            continue;
        if (w->parentWidget() == gone->parentWidget()) {
            below = w;
            break;
        }
        if (!below || below->mapTo(this, QPoint(0, 0)).y() < top)
            below = w;
    }
    if (below)
        below->setFocus(Qt::OtherFocusReason);
    else
        gone->clearFocus();
}

bool MainScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    QWidget* focused = QApplication::focusWidget();
    // Once per key, at the control that has the focus, when it is on this screen.
    if (watched != focused || !isAncestorOf(focused))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
        return _moveFocus(true);
    if (key->key() == Qt::Key_Backtab && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier)
        return _moveFocus(false);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier) {
        return pressAsEnter(focused);
    }
    return false;
}

QCoro::Task<> MainScreen::showAudioInputDialog() {
    AudioInputPicker* picker = makeAudioInputPicker(state_);
    const auto [dialog, buttons] =
        dialogFrame(this, "audio-input-dialog", QStringLiteral("Audio input"), picker, 560, true);
    addDialogButton(buttons, {QStringLiteral("Close"), "audio-input-close"},
                    QDialogButtonBox::RejectRole, false);
    auto shown = showDialog(dialog);
    co_await std::move(shown);
}

QCoro::Task<> MainScreen::_load() {
    QPointer<MainScreen> self(this);
    if (!state_.ownerEmail())
        state_.loadOwnerEmail(); // not waited for: the warnings line follows when it comes
    auto listed = state_.connections();
    std::optional<QList<AiConnection>> connections = co_await std::move(listed);
    if (!self)
        co_return;
    auto described = state_.connector();
    std::optional<ConnectorInfo> connector = co_await std::move(described);
    if (!self)
        co_return;
    // Developer mode is read once, for both developer cards.
    std::optional<QJsonObject> calvio, pairing;
    if (state_.devMode()) {
        auto settings = state_.calvioSettings();
        calvio = co_await std::move(settings);
        if (!self)
            co_return;
        auto paired = state_.pairingStatus();
        pairing = co_await std::move(paired);
        if (!self)
            co_return;
    }
    auto fetched = state_.getSchedule();
    std::optional<QJsonObject> schedule = co_await std::move(fetched);
    if (!self)
        co_return;
    // A fetch that failed leaves what was shown.
    if (connections)
        connections_ = std::move(connections);
    if (connector)
        connector_ = std::move(connector);
    scheduleCard_->setLoaded(std::move(schedule));
    settings_->applyLoad(calvio, pairing);
    _rebuild();
}

QCoro::Task<> MainScreen::_addShared() {
    QPointer<MainScreen> self(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLineEdit* name =
        labelledField(column, QStringLiteral("Name (which AI?) — Claude, ChatGPT, Cursor…"),
                      QStringLiteral("Claude"), "new-connection-name");
    column->addSpacing(8);
    auto* writes = new QCheckBox(QStringLiteral("Allow writes"));
    writes->setObjectName("new-connection-apply");
    column->addWidget(writes);
    column->addWidget(smallText("Changes still need you to switch to Control Mode here each time.",
                                "new-connection-apply-hint", content));
    QPointer<QDialog> dialog =
        questionDialog(this, "new-connection-dialog", "Add an AI", content,
                       {QStringLiteral("Cancel"), "new-connection-cancel"},
                       {QStringLiteral("Add"), "new-connection-confirm"}, false);
    dialog->setMinimumWidth(420);
    QTimer::singleShot(0, name, [name] {
        name->setFocus();
        name->selectAll();
    });
    auto answer = showDialog(dialog);
    const int result = co_await std::move(answer);
    if (!self || result != QDialog::Accepted)
        co_return;
    const QString typed = name->text().trimmed();
    const bool apply = writes->isChecked();
    // Whether the service keeps this link for the how-to card, as it was before this one.
    const std::optional<ConnectorInfo> before = connector_;
    auto minted = state_.mint(typed.isEmpty() ? QStringLiteral("My AI") : typed, apply);
    const std::optional<AiConnection> made = co_await std::move(minted);
    if (!self)
        co_return;
    if (made) {
        bool kept = false;
        if (before)
            kept = before->connectorUrl().isEmpty() || before->connectorAlive() == false ||
                   before->connectorUrl() == made->settingsUiUrl();
        auto shown = showConnectionOnce(this, *made, kept);
        co_await std::move(shown);
        if (!self)
            co_return;
    }
    auto reloaded = _load();
    co_await std::move(reloaded);
}

QCoro::Task<> MainScreen::_addYourAi() {
    QPointer<MainScreen> self(this);
    auto dialog = showAddAiDialog(this, state_, rememberedEmail_);
    const std::optional<AiConnection> made = co_await std::move(dialog);
    if (!self)
        co_return;
    if (state_.signedIn())
        rememberedEmail_ = state_.authEmail().value_or(rememberedEmail_);
    if (made) {
        auto shown = showConnectionOnce(this, *made, false);
        co_await std::move(shown);
        if (!self)
            co_return;
    }
    auto reloaded = _load();
    co_await std::move(reloaded);
}

// The account card's sign-in: its session stays for the seats, links and claim of this screen.
QCoro::Task<> MainScreen::_signIn() {
    QPointer<MainScreen> self(this);
    auto dialog = showSignInDialog(this, state_, rememberedEmail_);
    const bool signedIn = co_await std::move(dialog);
    if (self && signedIn)
        rememberedEmail_ = state_.authEmail().value_or(rememberedEmail_);
}

QCoro::Task<> MainScreen::_revoke(ConnectionIdentity connection, bool personal) {
    QPointer<MainScreen> self(this);
    const QString name = connection.name(); // as the person named it, not as the AI reports
    auto* text = plainLabel(
        QStringLiteral("%1 loses access right away. You can add it again any time.").arg(name));
    text->setObjectName("revoke-text");
    wrapWithin(text); // a name someone typed
    QDialog* dialog = questionDialog(
        this, "revoke-dialog", QStringLiteral("Revoke '%1'?").arg(name), text,
        {QStringLiteral("Cancel"), "revoke-cancel"},
        {QStringLiteral("Revoke"), personal ? "revoke-seat-confirm" : "revoke-confirm"}, false);
    dialog->setMinimumWidth(420);
    auto answer = showDialog(dialog);
    if (co_await std::move(answer) != QDialog::Accepted || !self)
        co_return;
    if (personal) {
        auto revoked = state_.revokeSeatConnection(connection.id());
        co_await std::move(revoked);
    } else {
        auto revoked = state_.revoke(connection.id());
        co_await std::move(revoked);
    }
    if (!self)
        co_return;
    auto reloaded = _load();
    co_await std::move(reloaded);
}

QCoro::Task<> MainScreen::_confirmArm(TessilStatus status) {
    QPointer<MainScreen> self(this);
    auto* text = plainLabel(QStringLiteral("%1 an AI you've allowed can make small, logged changes "
                                           "to gain, faders and mutes on %2.")
                                .arg(forTheNext(status.applyTtlMinutes()), status.consoleLabel()));
    text->setObjectName("arm-text");
    text->setWordWrap(true);
    // Switching is the step that lets an AI change the sound: Enter answers with Cancel.
    auto answer =
        showDialog(questionDialog(this, "arm-dialog", "Switch to Control Mode?", text,
                                  {QStringLiteral("Cancel"), "arm-dialog-cancel"},
                                  {QStringLiteral("Switch to Control Mode"), "arm-confirm"}, true));
    const int result = co_await std::move(answer);
    if (!self || result != QDialog::Accepted)
        co_return;
    auto armed = state_.arm();
    co_await std::move(armed);
}

QCoro::Task<> MainScreen::_changeWarnings(TessilStatus status) {
    QPointer<MainScreen> self(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLineEdit* email =
        labelledField(column, QStringLiteral("Email"), status.alertEmail(), "warnings-email");
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    email->setMinimumWidth(320);
    column->addWidget(
        smallText("Leave it blank and the church owner gets them.", "warnings-hint", content));
    QLabel* problem = smallText(AppState::notAnEmailText(), "warnings-error", content);
    setTone(problem, "error");
    problem->hide();
    column->addWidget(problem);
    QString typed;
    const auto acceptable = [email, problem, &typed] {
        const bool valid = AppState::isWarningsAddress(email->text());
        setStyleProperty(email, "error", !valid);
        problem->setVisible(!valid);
        if (valid)
            typed = email->text();
        else
            email->setFocus();
        return valid;
    };
    connect(email, &QLineEdit::textEdited, problem, [email, problem] {
        setStyleProperty(email, "error", false);
        problem->hide();
    });
    QPointer<QDialog> dialog =
        questionDialog(this, "warnings-dialog", "Who gets warnings", content,
                       {QStringLiteral("Cancel"), "warnings-dialog-cancel"},
                       {QStringLiteral("Save"), "warnings-save"}, false, acceptable);
    QTimer::singleShot(0, email, [email] { email->setFocus(); });
    auto answer = showDialog(dialog);
    const int result = co_await std::move(answer);
    if (!self || result != QDialog::Accepted)
        co_return;
    auto saved = state_.setAlertEmail(typed);
    co_await std::move(saved);
    if (self)
        settings_->setWarningsText(typed.trimmed());
}
