#include "views/message_banner.h"

#include "views/common.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

MessageBanner::MessageBanner(QWidget* parent) : QFrame(parent) {
    setObjectName("banner-strip");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);
    text_ = new QLabel(this);
    text_->setObjectName("banner");
    text_->setWordWrap(true);
    column->addWidget(text_);
    details_ = new QLabel(this);
    details_->setObjectName("banner-details");
    details_->setWordWrap(true);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details_->installEventFilter(this); // a tap on the details closes them; a drag selects
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    details_->setFont(mono);
    details_->hide();
    column->addWidget(details_);
}

void MessageBanner::present(const std::optional<QString>& message,
                            const std::optional<QString>& details) {
    message_ = message.value_or(QString());
    detailText_ = details;
    setTextIfChanged(text_, message_);
    setCursor(details ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _showDetails();
    setShown(this, message.has_value());
}

void MessageBanner::_showDetails() {
    const bool open = detailText_ && detailsOpenFor_ == message_;
    if (open)
        setTextIfChanged(details_, *detailText_);
    setShown(details_, open);
}

void MessageBanner::mousePressEvent(QMouseEvent* event) {
    if (!detailText_)
        return QFrame::mousePressEvent(event);
    _toggleDetails();
}

bool MessageBanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == details_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        !details_->hasSelectedText())
        _toggleDetails();
    return QFrame::eventFilter(watched, event);
}

void MessageBanner::_toggleDetails() {
    detailsOpenFor_ = detailsOpenFor_ == message_ ? std::nullopt : std::optional(message_);
    _showDetails();
}
