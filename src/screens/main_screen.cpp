#include "screens/main_screen.h"

#include "app_state.h"
#include "language.h"
#include "screens/mode_card.h"
#include "screens/rating_row.h"
#include "screens/schedule_card.h"
#include "screens/status_card.h"
#include "suite_theme.h"
#include "views/common.h"
#include "views/message_banner.h"
#include "views/readiness_banner.h"
#include "net/json_read.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int gap = 14;

QLabel* smallText(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setProperty("role", "small");
    label->setWordWrap(true);
    return label;
}

QToolButton* closeButton(const QString& objectName, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setText(QStringLiteral("✕"));
    button->setAutoRaise(true);
    return button;
}

QLabel* dialogHeading(const QString& title, QWidget* dialog) {
    auto* heading = new QLabel(title, dialog);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    return heading;
}

// A dialog with a text, Cancel, and one filled action.
QDialog* questionDialog(QWidget* parent, const QString& objectName, const QString& title,
                        QWidget* content, const QString& action, const QString& actionName) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addWidget(dialogHeading(title, dialog));
    column->addWidget(content);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(objectName + "-cancel");
    cancel->setProperty("kind", "text");
    auto* accept = buttons->addButton(action, QDialogButtonBox::AcceptRole);
    accept->setObjectName(actionName);
    accept->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog;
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

    auto* scroll = scroll_ = new QScrollArea(body_);
    scroll->setObjectName("main-scroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    // The layout's spacing skips hidden items, so a hidden card leaves no gap behind.
    column->setSpacing(gap);
    scroll->setWidget(page);
    body_->addWidget(scroll);

    auto add = [column](QWidget* widget) { column->addWidget(widget); };
    add(_place("terms-place"));
    readinessPlace_ = _place("readiness-place");
    static_cast<QVBoxLayout*>(readinessPlace_->layout())->setSpacing(gap);
    add(readinessPlace_);
    demoNote_ = smallText("Demo board — for trying Tessil out. Nothing from it is kept.",
                          "demo-note", page);
    add(demoNote_);
    banner_ = new MessageBanner(page);
    add(banner_);

    residentHint_ = new QFrame(page);
    residentHint_->setObjectName("resident-hint");
    auto* hintRow = new QHBoxLayout(residentHint_);
    hintRow->setContentsMargins(12, 8, 6, 8);
    hintRow->addWidget(smallText("Tessil now lives in your menu bar — look for its icon at the top "
                                 "of the screen. Closing this window keeps it running.",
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
    warningsLine_ = smallText(QString(), "warnings-line", warnings_);
    warningsLine_->setWordWrap(false);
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
    add(_place("connections-place"));
    scheduleCard_ = new ScheduleCard(state_, page);
    add(scheduleCard_);
    add(_place("how-to-place"));
    add(_place("settings-place"));
    column->addStretch(1);

    connect(&state_, &AppState::changed, this, &MainScreen::_rebuild);
    _rebuild();
    QTimer::singleShot(0, this, [this] { _load(); });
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
    auto* bar = new QWidget(this);
    bar->setObjectName("top-bar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 12, 8);
    row->setSpacing(10);
    row->addWidget(new SuiteMarkIcon(26, bar));
    auto* wordmark = suiteWordmark(18, bar);
    wordmark->setObjectName("wordmark");
    wordmark->setMinimumWidth(0);
    row->addWidget(wordmark);
    glyph_ = new QLabel(bar);
    glyph_->setObjectName("mode-glyph");
    QFont glyphFont = glyph_->font();
    glyphFont.setPixelSize(18);
    glyph_->setFont(glyphFont);
    row->addWidget(glyph_);
    devChip_ = new TitleChip(QStringLiteral("Dev"), bar);
    devChip_->setObjectName("dev-chip");
    row->addWidget(devChip_);
    row->addStretch(1);
    auto* refresh = new QToolButton(bar);
    refresh->setObjectName("refresh");
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setText(QStringLiteral("↻"));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, [this] {
        state_.refresh();
        _load();
    });
    row->addWidget(refresh);
    return bar;
}

void MainScreen::_rebuild() {
    const std::optional<TessilStatus>& status = state_.status();
    const bool armed = status && status->armed();
    setTextIfChanged(glyph_, armed ? QStringLiteral("●") : QStringLiteral("◐"));
    const QString tip = status ? modeChip(*status) : QStringLiteral("Tessil");
    if (glyph_->toolTip() != tip)
        glyph_->setToolTip(tip);
    setShown(devChip_, state_.devMode());
    _serveRequests(status);
    body_->setCurrentIndex(status ? 1 : 0);
    if (!status)
        return;

    _presentReadiness(*status);
    const bool demo = status->isDemoBoard();
    setShown(demoNote_, demo && !status->needsSetup());
    banner_->present(state_.message(), state_.messageDetails());
    setShown(residentHint_, state_.residentHintShown());
    statusCard_->present(*status, QDateTime::currentDateTime());
    setShown(warnings_, !demo && isTrue(status->config(), "cloud"));
    setTextIfChanged(warningsLine_,
                     QStringLiteral("Warnings go to %1").arg(state_.warningsTo(*status)));
    warningsChange_->setEnabled(!state_.busy());
    setShown(rating_, status->ratingOffer().has_value());
    rating_->setBusy(state_.busy());
    modeCard_->present(*status, state_.busy());
}

void MainScreen::_presentReadiness(const TessilStatus& status) {
    const std::optional<Readiness> readiness =
        status.isDemoBoard() ? std::nullopt : status.readiness();
    setShown(readinessPlace_, readiness.has_value());
    if (!readiness)
        return;
    if (!readinessBanner_) {
        auto* layout = readinessPlace_->layout();
        readinessChecking_ = new ReadinessChecking(*readiness, readinessPlace_);
        readinessBanner_ = new ReadinessBanner(
            *readiness, [this](const ReadinessReason& r) { state_.fixReadiness(r); },
            [this](const QString& console) { state_.chooseBoard(console); }, readinessPlace_);
        readinessNotices_ = new ReadinessNotices(
            *readiness, [this](const ReadinessReason& r) { state_.openNotice(r); },
            [this](const ReadinessReason& r) { state_.dismissNotice(r); }, readinessPlace_);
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
    const int top = widget->mapTo(scroll_->widget(), QPoint(0, 0)).y() - gap;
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
    if (state_.armConfirmRequested() && status && status->ready() && !status->armed()) {
        state_.clearArmConfirmRequest();
        QTimer::singleShot(0, this, [this, status = *status] { _confirmArm(status); });
    }
}

QCoro::Task<> MainScreen::showAudioInputDialog() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName("audio-input-dialog");
    dialog->setWindowTitle(QStringLiteral("Audio input"));
    dialog->setMinimumWidth(560);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addWidget(dialogHeading(QStringLiteral("Audio input"), dialog));
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(_place("audio-input-place")); // the audio input picker goes here
    column->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName("audio-input-close");
    close->setProperty("kind", "text");
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    auto shown = showDialog(dialog);
    co_await std::move(shown);
}

QCoro::Task<> MainScreen::_load() {
    QPointer<MainScreen> self(this);
    auto fetched = state_.getSchedule();
    std::optional<QJsonObject> schedule = co_await std::move(fetched);
    if (self)
        scheduleCard_->setLoaded(std::move(schedule));
}

QCoro::Task<> MainScreen::_confirmArm(TessilStatus status) {
    QPointer<MainScreen> self(this);
    auto* text = new QLabel(QStringLiteral("For the next %1 minutes an AI you've allowed can make "
                                           "small, logged changes to gain, faders and mutes on %2.")
                                .arg(status.applyTtlMinutes())
                                .arg(status.consoleLabel()));
    text->setWordWrap(true);
    auto answer = showDialog(questionDialog(this, "arm-dialog", "Switch to Control Mode?", text,
                                            "Switch to Control Mode", "arm-confirm"));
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
    column->addWidget(new QLabel(QStringLiteral("Email")));
    auto* email = new QLineEdit(status.alertEmail());
    email->setObjectName("warnings-email");
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    email->setMinimumWidth(320);
    column->addWidget(email);
    column->addWidget(
        smallText("Leave it blank and the church owner gets them.", "warnings-hint", content));
    QPointer<QDialog> dialog = questionDialog(this, "warnings-dialog", "Who gets warnings", content,
                                              "Save", "warnings-save");
    QTimer::singleShot(0, email, [email] { email->setFocus(); });
    QString typed;
    connect(dialog, &QDialog::accepted, this, [&typed, email] { typed = email->text(); });
    auto answer = showDialog(dialog);
    const int result = co_await std::move(answer);
    if (!self || result != QDialog::Accepted)
        co_return;
    auto saved = state_.setAlertEmail(typed);
    co_await std::move(saved);
}
