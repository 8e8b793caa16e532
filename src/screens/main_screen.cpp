// The main screen: its composition, what it presents on each change of the state, and the
// flows behind its dialogs (each a few steps that end in the state). Cards, dialogs, the top bar
// and the focus order live in files of their own; what is left is the page itself.
#include "screens/main_screen.h"

#include "app_state/app_state.h"
#include "base/json_read.h"
#include "screens/account_card.h"
#include "screens/audio_input_card.h"
#include "screens/card_wiring.h"
#include "screens/computers_card.h"
#include "screens/connections_card.h"
#include "screens/howto_card.h"
#include "screens/mode_card.h"
#include "screens/rating_row.h"
#include "screens/schedule_card.h"
#include "screens/settings_section.h"
#include "screens/status_card.h"
#include "screens/terms_needed_card.h"
#include "screens/top_bar.h"
#include "screens/users_card.h"
#include "views/add_ai_dialog.h"
#include "views/arm_dialog.h"
#include "views/audio_input_dialog.h"
#include "views/audio_input_picker.h"
#include "views/common.h"
#include "views/connector_handoff.h"
#include "views/elided_label.h"
#include "views/info_card.h"
#include "views/message_banner.h"
#include "views/new_connection_dialog.h"
#include "views/page_focus.h"
#include "views/readable_column.h"
#include "views/readiness_panel.h"
#include "views/revoke_dialog.h"
#include "views/warnings_dialog.h"
#include "wording/language.h"

#include <QHBoxLayout>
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
} // namespace

// Makes the page once, top to bottom in the order of the add() calls. Later changes go through
// _rebuild(), which expects the widgets made here to exist, so its first call comes at the end.
MainScreen::MainScreen(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("main-screen");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    topBar_ = new TopBar(this);
    // The state's own refresh does not cover the lists and the connector kept by this screen, so
    // _load() fetches those as well.
    connect(topBar_, &TopBar::refreshRequested, this, [this] {
        state_.refresh();
        _load();
    });
    outer->addWidget(topBar_);

    body_ = new QStackedWidget(this);
    body_->setObjectName("main-body");
    outer->addWidget(body_, 1);
    auto* waiting = new QWidget(body_);
    waiting->setObjectName("main-waiting");
    auto* waitingColumn = new QVBoxLayout(waiting);
    auto* progress = new QProgressBar(waiting);
    progress->setObjectName("main-progress");
    // An empty range makes Qt draw a busy indicator with no percentage, as there is no progress to
    // measure here.
    progress->setRange(0, 0);
    progress->setFixedWidth(160);
    progress->setTextVisible(false);
    waitingColumn->addWidget(progress, 0, Qt::AlignCenter);
    // Becomes index 0 of the stack, and the scrolling page added later index 1. _rebuild()
    // switches by these numbers, so the order of the two matters.
    body_->addWidget(waiting);

    // The lambda reads focus_ when it is called, not here. focus_ is made further down, once the
    // widgets it orders exist, so the callback must not run before then.
    auto* scroll = scroll_ =
        new PageScroll([this](QWidget* gone) { focus_->focusNear(gone); }, body_);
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
    readiness_ = new ReadinessPanel(
        {.fix = [this](const ReadinessReason& r) { state_.fixReadiness(r); },
         .chooseBoard = [this](const QString& console) { state_.chooseBoard(console); },
         .openNotice = [this](const ReadinessReason& r) { state_.openNotice(r); },
         .dismissNotice = [this](const ReadinessReason& r) { state_.dismissNotice(r); },
         .opens = [this](const QString& link) { return state_.opensHere(link); }});
    add(readiness_);
    demoNote_ = smallText("Demo board — for trying Tessil out. Nothing from it is kept.",
                          "demo-note", page);
    add(demoNote_);

    residentHint_ = new QFrame(page);
    residentHint_->setObjectName("resident-hint");
    residentHint_->setProperty("panel", "hint");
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
            // _load() fetches the developer cards' data only in developer mode, so a switch either
            // way needs a new load to fill or empty them.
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
        // The dialog needs a status to start from. The coroutine takes it by value, so it keeps
        // its own copy while the state moves on behind the dialog.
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
                 // Nothing in these flows sets it back, so the list stays revealed through later
                 // rebuilds; the call below hands the new value to the card at once.
                 revealed_ = true;
                 _rebuild();
             },
         .clock = &state_.clock(),
         .connectLink = [this] { return state_.connectUrl(); }},
        page);
    add(connectionsCard_);
    scheduleCard_ = new ScheduleCard(scheduleActions(state_), page);
    add(scheduleCard_);
    howToCard_ = new HowToCard([this](const QUrl& url) { return state_.openHelpPage(url); }, page);
    add(howToCard_);
    QWidget* settingsPlace = _place("settings-place");
    settings_ = new SettingsSection(_settingsActions());
    _composeAccountCards();
    settingsPlace->layout()->addWidget(settings_);
    // _place() hides what it makes. The settings are there from the start, so this place is shown
    // here, while the one for the terms waits for _rebuild().
    settingsPlace->show();
    add(settingsPlace);
    // Takes the spare height below the last card, so in a tall window the cards stay at the top
    // instead of spreading out.
    column->addStretch(1);

    // The schedule card keeps its own order.
    focus_ = new PageFocus(this, scroll_, {topBar_, banner_, page}, {scheduleCard_});
    connect(&state_, &AppState::changed, this, &MainScreen::_rebuild);
    // The signal tells of later changes only; a status that came before this screen was made is
    // picked up by this direct call.
    _rebuild();
    // Waits for the event loop, so the constructor has returned before the first fetch starts.
    // With this screen as the context, the call is dropped if the screen goes first.
    QTimer::singleShot(0, this, [this] { _load(); });
}

void MainScreen::_presentCards() {
    scheduleCard_->present(scheduleInputs(state_));
    settings_->present(settingsInputs(state_));
    _presentAccount();
}

void MainScreen::_composeAccountCards() {
    const auto open = [this](const QString& link) { _openLink(link); };
    settings_->setCard(SettingsSection::Slot::account, [this] {
        account_ = new AccountCard(_accountActions());
        // The card may be made long after the last _rebuild(). Without this call it would have
        // nothing to show until the state changed again.
        _presentAccount();
        return account_.data();
    });
    settings_->setCard(SettingsSection::Slot::people, [this, open] {
        // No pointer is kept, unlike for the other two cards: nothing is presented to this one
        // later, and it asks the state through the callbacks it gets here.
        return new UsersCard(
            state_.clock(), [this] { return state_.users(); },
            [this](QString id) { return state_.setController(std::move(id)); }, open,
            state_.accountOrigin());
    });
    settings_->setCard(SettingsSection::Slot::computers, [this, open] {
        // The room is only a starting value, a default one while there is no status; computers_ is
        // kept so that _rebuild() can hand it the room of each later status.
        computers_ = new ComputersCard(
            state_.clock(), [this] { return state_.computers(); },
            state_.status() ? state_.status()->room() : RoomInfo(), open, state_.accountOrigin());
        return computers_.data();
    });
}

// The settings cards' intent, to the state.
SettingsSection::Actions MainScreen::_settingsActions() {
    // The diagnostics entry captures the state and not the screen, so it reads nothing of this
    // widget when it runs.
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

AccountCard::Actions MainScreen::_accountActions() {
    return {.signOut = [this] { state_.signOut(); },
            .addYourAi = [this] { _addYourAi(); },
            .signIn = [this] { _signIn(); },
            .claim = [this] { return state_.claimCampus(); },
            .reload = [this] { _load(); }};
}

void MainScreen::_presentAccount() {
    // Stays empty until the maker in _composeAccountCards() has run, and that maker presents the
    // card itself.
    if (account_)
        account_->present(accountInputs(state_));
}

// An account-website link; a failure to open it only goes to the log.
void MainScreen::_openLink(const QString& link) {
    state_.openAccountPage(link);
}

// Where the cards of other areas go; empty and hidden until they arrive.
QWidget* MainScreen::_place(const QString& objectName) {
    // Made without a parent; the page's layout takes it over when the caller adds it.
    auto* place = new QWidget;
    place->setObjectName(objectName);
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    place->hide();
    return place;
}

// Brings the page in line with the state after each AppState::changed, each finished _load() and a
// reveal. It runs often, so it updates widgets that exist and makes only the terms card, once.
void MainScreen::_rebuild() {
    // Comes before the check for a status, so the schedule, settings and account cards are fed
    // even while the waiting page is in front.
    _presentCards();
    const std::optional<TessilStatus>& status = state_.status();
    // Also ahead of the early return below, so a request is taken and cleared even when there is
    // no status yet.
    _serveRequests(status);
    body_->setCurrentIndex(status ? 1 : 0);
    topBar_->presentDev(state_.devMode());
    if (!status) {
        topBar_->presentNoStatus();
        return; // nothing else shows before the first status
    }

    const bool termsDue = !status->termsCurrent();
    // The empty layout is the mark that the card was not made yet. Once made it stays in its
    // place, and only the place is shown or hidden.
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

// Presents the status card and sets a single timer for the next moment its words would change.
// That timer calls this method again, so the chain goes on by itself until an answer comes or the
// screen is hidden.
void MainScreen::_presentStatus() {
    const std::optional<TessilStatus>& status = state_.status();
    // Gives up the pending check first. Whichever path follows, at most one is left running,
    // however often a rebuild comes through here.
    silenceCheck_ = Timer();
    if (!status)
        return;
    // Told as the tray tells it: a stale status, or failing polls, is no longer the present.
    const ServiceLink link = state_.serviceLink();
    // A clock set back can make the status look newer than now; the age is then 0 and not
    // negative. It is also 0 when no status time is known.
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
    // While the service answers, one check is set for the moment the age reaches silentAfter.
    // While it is silent, the check falls on the next whole second of age: at 12345 ms the card is
    // given 12, and the timer runs 655 ms, until the age is 13 seconds.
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
    // Qt already counts a widget as visible in its show event, so this call and the one above can
    // start the timers that hideEvent() gave up.
    if (const std::optional<TessilStatus>& status = state_.status())
        _presentMode(*status);
}

void MainScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    silenceCheck_ = Timer();
    tick_ = Timer();
    // Has to be forgotten along with the timer. Otherwise _presentMode() would find it equal to an
    // unchanged statusAt() when the screen is shown again, and would start no countdown.
    tickingFrom_.reset();
}

void MainScreen::_presentConnections(const TessilStatus& status) {
    // Mixes live values of the state with connections_ and connector_, which change only when a
    // _load() ends, so the lists can be older than the status shown beside them.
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
    topBar_->presentMode(armed, modeLabel(status.mode()));
    const double left = state_.applyRemainingNow();
    modeCard_->present(status, state_.busy(), left);
    _showRemainingTip(status, left);
    // The countdown goes on every second from each new status, which sets it right again; out
    // of sight it rests, and showing the screen sets it right.
    if (!armed || !isVisible()) {
        tick_ = Timer();
        tickingFrom_.reset();
    } else if (tickingFrom_ != state_.statusAt()) {
        // Remembers which status the countdown started from. A rebuild for another reason finds
        // the same time and leaves the timer alone; restarting it on each rebuild would keep
        // pushing the next tick away.
        tickingFrom_ = state_.statusAt();
        tick_ = state_.clock().startPeriodic(milliseconds(1000), [this] { _tick(); });
    }
}

void MainScreen::_tick() {
    const std::optional<TessilStatus>& status = state_.status();
    if (!status)
        return;
    // Read anew from the state on each tick instead of taking one second off the last value, so
    // late ticks do not add up to a wrong time.
    const double left = state_.applyRemainingNow();
    modeCard_->showRemaining(*status, left);
    _showRemainingTip(*status, left);
}

void MainScreen::_showRemainingTip(const TessilStatus& status, double remainingS) {
    topBar_->showModeTip(modeChip(status, remainingS));
}

void MainScreen::_presentReadiness(const TessilStatus& status) {
    // A demo board is presented with no readiness at all, whatever its status carries.
    readiness_->present(status.isDemoBoard() ? std::nullopt : status.readiness(), state_.busy());
}

void MainScreen::_scrollIntoView(QWidget* widget) {
    // Asks whether the widget would show if the page did, so the waiting page in front does not
    // matter. An editor that is hidden within the page has no useful position and is skipped.
    if (!widget || !widget->isVisibleTo(scroll_->widget()))
        return;
    const int top = widget->mapTo(scroll_->widget(), QPoint(0, 0)).y() - cardGap;
    auto* animation = new QPropertyAnimation(scroll_->verticalScrollBar(), "value", this);
    animation->setDuration(300);
    // Without the clamp, a widget at the very top would give a target of minus cardGap, and one
    // near the end a target past the last scroll position; they become 0 and the maximum.
    animation->setEndValue(std::clamp(top, 0, scroll_->verticalScrollBar()->maximum()));
    // The animation deletes itself when it ends; having the screen as parent covers the case that
    // the screen goes first.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Each request is cleared before it is served, so the next rebuild does not serve it again. The
// work itself waits for the event loop, which lets the _rebuild() that called this finish before a
// dialog opens or a message is set.
void MainScreen::_serveRequests(const std::optional<TessilStatus>& status) {
    if (state_.scheduleFocusRequested()) {
        state_.clearScheduleFocusRequest();
        // By then _rebuild() has switched the stack and shown or hidden the cards above, which can
        // move the editor.
        QTimer::singleShot(0, this, [this] { _scrollIntoView(scheduleCard_->editor()); });
    }
    if (state_.audioInputRequested()) {
        state_.clearAudioInputRequest();
        QTimer::singleShot(0, this, [this] { showAudioInputDialog(); });
    }
    // Ends in one of three ways: the reason is told when arming is unavailable, the confirmation
    // opens when the status is not armed, and nothing happens when it is armed already or there is
    // no status.
    if (state_.armConfirmRequested()) {
        state_.clearArmConfirmRequest();
        // Asked for while it could be served; one that can no longer be is dropped, not kept.
        if (const std::optional<QString> why = state_.armUnavailable())
            QTimer::singleShot(0, this, [this, why = *why] { state_.say(why); });
        else if (status && !status->armed())
            QTimer::singleShot(0, this, [this, status = *status] { _confirmArm(status); });
    }
}

QCoro::Task<> MainScreen::showAudioInputDialog() {
    auto shown = showAudioInput(this, makeAudioInputPicker(state_));
    co_await std::move(shown);
}

// Fetches one thing after another and hands nothing to the cards until the last has answered, so
// they change together. The screen can be destroyed during any await, which is why self is checked
// after each one, before a member is touched.
QCoro::Task<> MainScreen::_load() {
    QPointer<MainScreen> self(this);
    if (!state_.ownerEmail())
        state_.loadOwnerEmail(); // not waited for: the warnings line follows when it comes
    auto listed = state_.connections();
    // An empty list means there are no connections, while nullopt means the fetch failed; only the
    // first may replace connections_ below.
    std::optional<QList<AiConnection>> connections = co_await std::move(listed);
    if (!self)
        co_return;
    auto described = state_.connector();
    std::optional<ConnectorInfo> connector = co_await std::move(described);
    if (!self)
        co_return;
    // Developer mode is read once, for both developer cards.
    std::optional<QJsonObject> calvio, pairing;
    // Outside developer mode both values stay empty and are passed to applyLoad() like that.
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
    // Handed over even when the fetch gave nothing, unlike the two values above, so the schedule
    // card has to cope with an empty one itself.
    scheduleCard_->setLoaded(std::move(schedule));
    settings_->applyLoad(calvio, pairing);
    // The new connections_ and connector_ reach their cards only through this call; without a
    // status yet, they wait for the first one.
    _rebuild();
}

// Asks for a name, mints the link, shows it once and reloads. Cancelling the first dialog ends the
// flow with no reload, while a mint that gives nothing skips the showing but still reloads.
QCoro::Task<> MainScreen::_addShared() {
    QPointer<MainScreen> self(this);
    auto asked = askNewConnection(this);
    const std::optional<NewConnection> entered = co_await std::move(asked);
    if (!self || !entered)
        co_return;
    // Whether the service keeps this link for the how-to card, as it was before this one.
    const std::optional<ConnectorInfo> before = connector_;
    auto minted = state_.mint(entered->name.isEmpty() ? QStringLiteral("My AI") : entered->name,
                              entered->apply);
    const std::optional<AiConnection> made = co_await std::move(minted);
    if (!self)
        co_return;
    if (made) {
        // True when the connector known before had no link, had one that was turned off, or
        // already had this very link. An unchecked link is not equal to false, so it counts as
        // still in use, and with no connector loaded the answer stays false.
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
    // Looked at even when no link was made, since the person may have signed in and then closed
    // the dialog. value_or keeps the earlier address if the session names none.
    if (state_.signedIn())
        rememberedEmail_ = state_.authEmail().value_or(rememberedEmail_);
    if (made) {
        auto shown = showConnectionOnce(this, *made, false);
        co_await std::move(shown);
        if (!self)
            co_return;
    }
    // Reached without a new link too, so closing the dialog also ends in a reload, unlike in
    // _addShared().
    auto reloaded = _load();
    co_await std::move(reloaded);
}

// The account card's sign-in: its session stays for the seats, links and claim of this screen.
QCoro::Task<> MainScreen::_signIn() {
    QPointer<MainScreen> self(this);
    // Shares rememberedEmail_ with _addYourAi(): each passes it to its dialog and updates it after
    // a sign-in, so an address used in one is there for the other.
    auto dialog = showSignInDialog(this, state_, rememberedEmail_);
    const bool signedIn = co_await std::move(dialog);
    if (self && signedIn)
        rememberedEmail_ = state_.authEmail().value_or(rememberedEmail_);
}

// Takes its own copy of what shared and personal connections have in common, because a reload can
// replace the list that held the entry while the question is open.
QCoro::Task<> MainScreen::_revoke(ConnectionIdentity connection, bool personal) {
    QPointer<MainScreen> self(this);
    // As the person named it, not as the AI reports.
    auto answer = confirmRevoke(this, connection.name(), personal);
    // The order matters: the await comes first and self is read after it, so a screen destroyed
    // during the dialog is noticed before state_ is used.
    if (!co_await std::move(answer) || !self)
        co_return;
    // Shared and personal connections are revoked through different calls, and the id alone does
    // not tell which one applies.
    if (personal) {
        auto revoked = state_.revokeSeatConnection(connection.id());
        co_await std::move(revoked);
    } else {
        auto revoked = state_.revoke(connection.id());
        co_await std::move(revoked);
    }
    if (!self)
        co_return;
    // Runs whatever came of the call above, so the cards show the connections as the service now
    // lists them.
    auto reloaded = _load();
    co_await std::move(reloaded);
}

// The status is a copy, so the minutes and the console named in the question do not depend on a
// newer status arriving meanwhile.
QCoro::Task<> MainScreen::_confirmArm(TessilStatus status) {
    QPointer<MainScreen> self(this);
    auto answer = confirmArm(this, status.applyTtlMinutes(), status.consoleLabel());
    const bool yes = co_await std::move(answer);
    if (!self || !yes)
        co_return;
    auto armed = state_.arm();
    // Nothing of the screen is used after this await, so no further check of self is needed.
    co_await std::move(armed);
}

QCoro::Task<> MainScreen::_changeWarnings(TessilStatus status) {
    QPointer<MainScreen> self(this);
    auto asked = askWarningsAddress(this, status.alertEmail());
    // No value means the dialog was cancelled and nothing is saved; an empty text is a value and
    // goes on to setAlertEmail().
    const std::optional<QString> typed = co_await std::move(asked);
    if (!self || !typed)
        co_return;
    auto saved = state_.setAlertEmail(*typed);
    // The settings section has its own field for this address. Once the save is over it is given
    // the typed text without outer blanks, so that it does not go on showing the former one.
    co_await std::move(saved);
    if (self)
        settings_->setWarningsText(typed->trimmed());
}
