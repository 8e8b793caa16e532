/*
 * Floats a message strip over a scrolling page and keeps it placed as the page resizes. New
 * content comes in through present(), which stores it, then refreshes the details and the position
 * before showing the strip. Taps on the strip, its button or the open details all end in
 * _toggleDetails(), which records the message the details are open for and refreshes the same way.
 */
#include "views/message_banner.h"

#include "views/common.h"
#include "views/readable_column.h"

#include <QAbstractScrollArea>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int inset = 20; // from the page's sides, as its cards
constexpr int drop = 8;   // below the page's top edge
} // namespace

// The strip is a child of the scroll area, not of the viewport, so the viewport's geometry is
// already in the strip's own parent coordinates, as _place() needs.
MessageBanner::MessageBanner(QAbstractScrollArea* over) : QFrame(over), page_(over->viewport()) {
    setObjectName("banner-strip");
    setProperty("overlay", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    text_ = plainLabel(this);
    text_->setObjectName("banner");
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    more_ = new QPushButton(this);
    more_->setObjectName("banner-more");
    more_->setProperty("kind", "link");
    more_->setCursor(Qt::PointingHandCursor);
    connect(more_, &QPushButton::clicked, this, &MessageBanner::_toggleDetails);
    row->addWidget(more_, 0, Qt::AlignTop);
    column->addLayout(row);
    details_ = plainLabel(this);
    details_->setObjectName("banner-details");
    details_->setWordWrap(true);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details_->installEventFilter(this); // a tap on the details closes them; a drag selects
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    details_->setFont(mono);
    details_->hide();
    column->addWidget(details_);
    hide();
    page_->installEventFilter(this); // it resizes with the page's scroll bar too
}

void MessageBanner::present(const std::optional<QString>& message,
                            const std::optional<QString>& details) {
    // The last test catches a strip whose visibility disagrees with the message. No message and an
    // empty one are both stored as an empty string, so the text alone cannot tell them apart.
    // Leaving early on no change also keeps a repeated message from being announced again.
    const bool changed = message_ != message.value_or(QString()) || detailText_ != details ||
                         isHidden() == message.has_value();
    if (!changed)
        return;
    message_ = message.value_or(QString());
    detailText_ = details;
    setTextIfChanged(text_, message_);
    setCursor(details ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setShown(more_, details.has_value());
    _showDetails();
    setShown(this, message.has_value());
    if (message) {
        raise();
        announce(text_);
    }
}

void MessageBanner::_showDetails() {
    // An unset detailsOpenFor_ equals no message, not even an empty one. A message with different
    // text stops matching, which closes the details without a reset.
    const bool open = detailText_ && detailsOpenFor_ == message_;
    if (open)
        setTextIfChanged(details_, *detailText_);
    setShown(details_, open);
    const QString caption = open ? QStringLiteral("Hide details") : QStringLiteral("Show details");
    if (more_->text() != caption)
        more_->setText(caption);
    _place();
}

void MessageBanner::_place() {
    if (!page_)
        return;
    const QRect page = page_->geometry();
    // A page 400 wide gives 400 - 2 * 20 = 360, if readableWidth allows it, and so a left edge 20
    // in. The outer max keeps a page narrower than 40 from giving a negative width.
    const int width = std::max(0, std::min(page.width() - 2 * inset, readableWidth));
    // Wrapped text grows taller as the strip narrows, so the height has to follow from the width
    // just chosen.
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    const QRect place(page.x() + (page.width() - width) / 2, page.y() + drop, width, height);
    if (geometry() != place)
        setGeometry(place);
}

void MessageBanner::mousePressEvent(QMouseEvent* event) {
    if (!detailText_)
        return QFrame::mousePressEvent(event);
    _toggleDetails();
}

// The details label takes mouse presses for selecting text, so they do not reach
// mousePressEvent(). The release is watched instead, because only then is it known whether a drag
// selected something.
bool MessageBanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_ && event->type() == QEvent::Resize)
        _place();
    else if (watched == details_ && event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
             !details_->hasSelectedText())
        _toggleDetails();
    return QFrame::eventFilter(watched, event);
}

void MessageBanner::_toggleDetails() {
    detailsOpenFor_ = detailsOpenFor_ == message_ ? std::nullopt : std::optional(message_);
    _showDetails();
}
