#include "main_screens.h"

#include "platform/app_log.h"
#include "theme/brand_mark.h"
#include "views/common.h"
#include "views/line_icons.h"
#include "views/tessil_splash.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {
QLabel* selectable(const QString& objectName, QWidget* parent) {
    auto* label = plainLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

Splash::Splash(bool animationsDisabled, QWidget* parent) : QWidget(parent) {
    setObjectName("splash");
    auto* column = new QVBoxLayout(this);
    column->addStretch();

    column->addWidget(new TessilSplash(180, animationsDisabled, this), 0, Qt::AlignHCenter);
    column->addWidget(suiteWordmark(30, this), 0, Qt::AlignHCenter);

    auto* progress = new QProgressBar(this);
    progress->setFixedSize(160, 3);
    progress->setTextVisible(false);
    // Indeterminate unless the system asks for no animations: then full and still.
    progress->setRange(0, animationsDisabled ? 1 : 0);
    progress->setValue(animationsDisabled ? 1 : 0);
    column->addSpacing(16);
    column->addWidget(progress, 0, Qt::AlignHCenter);

    message_ = plainLabel(this);
    message_->setObjectName("splash-message");
    message_->setAlignment(Qt::AlignCenter);
    message_->hide();
    column->addSpacing(12);
    column->addWidget(message_, 0, Qt::AlignHCenter);
    column->addStretch();
}

void Splash::setMessage(const std::optional<QString>& message) {
    setTextIfChanged(message_, message.value_or(QString()));
    message_->setVisible(message.has_value());
}

namespace {
constexpr int cardSpacing = 12;
constexpr int cardPadding = 24;
constexpr int smallestMargin = 24;
const QString tryAgainText = QStringLiteral("Try again");
const QString tryingText = QStringLiteral("Trying…");
// The screen speaks of the service: the app showing it is running.
const QString headlineText = QStringLiteral("The Tessil service isn't running");
} // namespace

FatalScreen::FatalScreen(Clock& clock, std::function<void()> retry, QWidget* parent)
    : QWidget(parent), clock_(clock) {
    auto* outer = new QVBoxLayout(this);
    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAccessibleName(headlineText);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    above_ = new QSpacerItem(0, smallestMargin, QSizePolicy::Minimum, QSizePolicy::Fixed);
    pageColumn->addItem(above_);
    auto* centre = new QHBoxLayout;
    auto* card = card_ = new QFrame(page);
    card->setObjectName("fatal-card");
    card->setProperty("card", true);
    card->setMaximumWidth(560);
    centre->addStretch();
    centre->addWidget(card, 1);
    centre->addStretch();
    pageColumn->addLayout(centre);
    pageColumn->addStretch(1);
    scroll->setWidget(page);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(cardSpacing);

    auto* headline = new QHBoxLayout;
    auto* mark = new SuiteMarkIcon(26, card);
    auto* title = plainLabel(headlineText, card);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    headline->addWidget(mark);
    headline->addWidget(title, 1);
    column->addLayout(headline);

    message_ = selectable("fatal", card);
    column->addWidget(message_);
    tried_ = selectable("fatal-tried", card);
    tried_->setProperty("role", "small");
    column->addWidget(tried_);

    auto* buttons = new QHBoxLayout;
    auto* tryAgain = tryAgain_ = new QPushButton(tryAgainText, card);
    tryAgain->setObjectName("fatal-retry");
    tryAgain->setDefault(true);
    connect(tryAgain, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
    details_ = new QPushButton(card);
    details_->setObjectName("fatal-details");
    details_->setFlat(true);
    connect(details_, &QPushButton::clicked, this, [this] { _setShowDetails(!showDetails_); });
    buttons->addWidget(tryAgain);
    buttons->addWidget(details_);
    buttons->addStretch();
    column->addLayout(buttons);

    rawBox_ = new QWidget(card);
    auto* rawColumn = new QVBoxLayout(rawBox_);
    rawColumn->setContentsMargins(0, 0, 0, 0);
    raw_ = selectable("fatal-raw", rawBox_);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    raw_->setFont(mono);
    raw_->setFrameShape(QFrame::StyledPanel);
    raw_->setMargin(10);
    rawColumn->addWidget(raw_);
    auto* copy = new QPushButton(copyIcon(this), QStringLiteral("Copy details"), rawBox_);
    copy->setObjectName("fatal-copy");
    copy->setProperty("kind", "outlined");
    connect(copy, &QPushButton::clicked, this, &FatalScreen::_copyDetails);
    rawColumn->addWidget(copy, 0, Qt::AlignLeft);
    column->addWidget(rawBox_);

    notice_ = plainLabel(this);
    notice_->setObjectName("notice");
    notice_->setProperty("role", "notice");
    notice_->setAlignment(Qt::AlignCenter);
    notice_->hide();
    outer->addWidget(notice_);

    _setShowDetails(false);
}

void FatalScreen::present(const Inputs& inputs) {
    if (inputs == inputs_ && !message_->text().isEmpty())
        return;
    inputs_ = inputs;
    setTextIfChanged(message_, inputs.message);
    setTextIfChanged(tried_, inputs.tried.value_or(QString()));
    tried_->setVisible(inputs.tried.has_value());
    const bool hasDetail = inputs.detail && !inputs.detail->isEmpty();
    setTextIfChanged(raw_, hasDetail ? AppLog::instance().redact(*inputs.detail)
                                     : QStringLiteral("No more detail was recorded."));
    if (!placed_)
        _place(); // later texts only add below: the buttons stay under the pointer
}

void FatalScreen::setTrying(bool trying) {
    tryAgain_->setEnabled(!trying);
    tryAgain_->setText(trying ? tryingText : tryAgainText);
    setStyleProperty(tryAgain_, "busy", trying);
}

void FatalScreen::_setShowDetails(bool show) {
    showDetails_ = show;
    details_->setText(show ? QStringLiteral("Hide details") : QStringLiteral("See details"));
    details_->setIcon(chevronIcon(this, show));
    rawBox_->setVisible(show);
}

void FatalScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // As wide as either caption in the theme's type, so the button beside it stays put.
    const QString shown = tryAgain_->text();
    int widest = 0;
    for (const QString& caption : {tryAgainText, tryingText}) {
        tryAgain_->setText(caption);
        widest = std::max(widest, tryAgain_->sizeHint().width());
    }
    tryAgain_->setText(shown);
    tryAgain_->setMinimumWidth(widest);
}

void FatalScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

void FatalScreen::_place() {
    const QSize page = scroll_->viewport()->size();
    const int width = std::min(card_->maximumWidth(), page.width());
    int height = card_->heightForWidth(width);
    if (showDetails_)
        height -= rawBox_->heightForWidth(width - 2 * cardPadding) + cardSpacing;
    const int top = std::max(smallestMargin, (page.height() - height) / 2);
    placed_ = true;
    if (above_->sizeHint().height() == top)
        return;
    above_->changeSize(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    scroll_->widget()->layout()->invalidate();
}

void FatalScreen::_copyDetails() {
    QString text = inputs_.message;
    if (inputs_.tried)
        text += QLatin1Char('\n') + *inputs_.tried;
    // The service's error output may carry a token or a path with a user name in it.
    QGuiApplication::clipboard()->setText(
        AppLog::instance().redact(report(clock_.now(), inputs_.detail, text, inputs_.version)));
    notice_->setText(QStringLiteral("Details copied"));
    notice_->show();
    announce(notice_);
    noticeTimer_ = clock_.start(milliseconds(4000), [this] {
        noticeTimer_ = Timer();
        notice_->hide();
    });
}

QString FatalScreen::report(const QDateTime& time, const std::optional<QString>& raw,
                            const QString& text, const std::optional<QString>& version) {
    QStringList lines{text};
    if (raw && !raw->isEmpty())
        lines << *raw;
    lines << QStringLiteral("Tessil version: ") +
                 (version && !version->isEmpty() ? *version : QStringLiteral("unknown"));
    lines << QStringLiteral("OS: %1 %2").arg(QSysInfo::productType(), QSysInfo::productVersion());
    lines << QStringLiteral("Time: ") + time.toUTC().toString(Qt::ISODateWithMs);
    return lines.join(QLatin1Char('\n'));
}
