/*
 * Asks the given source for a connect link and shows one of three views: a progress bar while
 * waiting, the QR code, or a line with a retry button. Each request takes a new round number, and
 * its answer is shown only if no newer request was made and the card still exists. A timer renews
 * the code quietly while the card is visible, and showing the card again replaces a code that grew
 * too old meanwhile.
 */
#include "views/connect_ai_card.h"

#include "views/common.h"
#include "views/info_card.h"
#include "views/qr_code.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ConnectAiCard::ConnectAiCard(Clock& clock, LinkSource source, std::function<void()> useThisComputer,
                             bool embedded, milliseconds refresh, const QString& buttonId,
                             QWidget* parent)
    : QWidget(parent), clock_(clock), source_(std::move(source)), period_(refresh) {
    setObjectName("connect-ai-card");
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* intro = plainLabel(
        QStringLiteral("Scan with your phone and sign in. You get your own link for this board to "
                       "add to your AI. Not on your church's team yet? You can ask to join there."),
        body);
    intro->setWordWrap(true);
    column->addWidget(intro);

    loading_ = new QProgressBar(body);
    // A range of 0 to 0 makes the bar a busy indicator, as there is no progress to measure.
    loading_->setRange(0, 0);
    loading_->setTextVisible(false);
    loading_->setMaximumHeight(4);
    column->addWidget(loading_);
    code_ = new QrCodeView(QString(), 168, 10, body);
    code_->setObjectName("connect-ai-qr");
    code_->setAccessibleName(QStringLiteral("QR code to add your AI"));
    column->addWidget(code_, 0, Qt::AlignHCenter);
    offline_ = new QWidget(body);
    auto* offlineRow = new QHBoxLayout(offline_);
    offlineRow->setContentsMargins(0, 0, 0, 0);
    auto* offlineText = plainLabel(QStringLiteral("Couldn't get a code just now."), offline_);
    offlineText->setObjectName("connect-ai-offline");
    offlineText->setProperty("role", "small");
    offlineRow->addWidget(offlineText);
    QPushButton* again =
        kindButton(QStringLiteral("Try again"), "connect-ai-new", "text", offline_);
    connect(again, &QPushButton::clicked, this, [this] { _load(true); });
    offlineRow->addWidget(again);
    offlineRow->addStretch(1);
    column->addWidget(offline_);
    if (useThisComputer) {
        useHere_ = kindButton(QStringLiteral("Can't scan? Use this computer instead"), buttonId,
                              "text", body);
        connect(useHere_, &QPushButton::clicked, this, std::move(useThisComputer));
        column->addWidget(useHere_, 0, Qt::AlignHCenter);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (embedded)
        outer->addWidget(body);
    else
        outer->addWidget(new InfoCard("connect-ai-frame", QStringLiteral("Add your AI"), body));

    // Comes after the views are built, because a source that answers at once leads straight to
    // _show. The task is not awaited: a QCoro task starts when called and runs on by itself.
    _load(true);
    refresh_ = clock_.startPeriodic(refresh, [this] {
        if (isVisible())
            _load(false); // the code on screen stays until its successor comes
    });
}

ConnectAiCard::~ConnectAiCard() = default;

// With a period of 540000 ms, a code asked for 600000 ms ago is replaced and one asked for 300000
// ms ago stays. Without a time there is no code to outlive: a load is under way, or the last one
// gave no link and the timer or "Try again" asks next.
void ConnectAiCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hidden, the card skipped its refreshes: a code past its time is never shown again.
    if (askedAt_ && clock_.msecsSinceEpoch() - *askedAt_ >= period_.count())
        _load(true);
}

QCoro::Task<> ConnectAiCard::_load(bool loading) {
    const int round = ++round_;
    // The card may be destroyed during the wait, so this pointer is tested before round_ or any
    // other member is touched.
    const QPointer<ConnectAiCard> self(this);
    // Taken before the wait, so a code's age counts from the request and a slow answer cannot make
    // it look fresher than it is.
    const qint64 asked = clock_.msecsSinceEpoch();
    if (loading) {
        // With the time cleared, showEvent does not start a second load on top of this one.
        askedAt_.reset();
        setShown(code_, false);
        setShown(offline_, false);
        setShown(loading_, true);
    }
    const std::optional<QString> link = co_await source_();
    if (!self || round != round_)
        co_return;
    _show(link, asked);
}

void ConnectAiCard::_show(const std::optional<QString>& link, qint64 asked) {
    const bool shown = link && !link->isEmpty();
    setShown(loading_, false);
    // No link and an empty link are treated alike, and after a quiet refresh either one also takes
    // the earlier code off the screen.
    askedAt_ = shown ? std::optional(asked) : std::nullopt;
    // The new link is set before the view is shown, so the previous code does not reappear for a
    // moment.
    if (shown)
        code_->setText(*link);
    setShown(code_, shown);
    setShown(offline_, !shown);
}
