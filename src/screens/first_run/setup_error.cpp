/*
 * Shows an error line with an optional block of details that a button opens and closes. present()
 * stores what it is given, the button flips open_, and both end in _present(), which derives the
 * visible state from error_, details_ and open_ together. announceError() speaks for the label, so
 * it belongs after the present() that set the text.
 */
#include "screens/first_run/setup_error.h"

#include "screens/first_run/wizard_parts.h"
#include "views/common.h"

#include <QFontDatabase>
#include <QPushButton>
#include <QVBoxLayout>

SetupError::SetupError(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    text_ = wizard::errorLine("connect-error", this);
    // The gap above is the label's own margin, not column spacing, so it goes away with the label
    // when that is hidden.
    text_->setContentsMargins(0, 12, 0, 0);
    column->addWidget(text_);
    more_ = kindButton(QStringLiteral("Show details"), "connect-error-more", "text", this);
    more_->hide();
    connect(more_, &QPushButton::clicked, this, [this] {
        open_ = !open_;
        _present();
    });
    column->addWidget(more_, 0, Qt::AlignLeft);
    detailsText_ = smallText(QString(), "connect-error-details", this);
    detailsText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(detailsText_->font().pointSizeF());
    detailsText_->setFont(mono);
    detailsText_->hide();
    column->addWidget(detailsText_);
}

void SetupError::present(const std::optional<QString>& error,
                         const std::optional<QString>& details) {
    error_ = error;
    details_ = details;
    // One error following another directly leaves open_ as it was; a present() without an error in
    // between closes the details.
    if (!error)
        open_ = false;
    _present();
}

void SetupError::_present() {
    if (error_)
        setTextIfChanged(text_, *error_);
    setShown(text_, error_.has_value());
    // Details without an error count as none, so neither the button nor the text can appear alone.
    const bool details = error_ && details_;
    if (details)
        setTextIfChanged(detailsText_, *details_);
    setShown(more_, details);
    setShown(detailsText_, details && open_);
    const QString more = open_ ? QStringLiteral("Hide details") : QStringLiteral("Show details");
    if (more_->text() != more)
        more_->setText(more);
}

void SetupError::announceError() {
    announce(text_);
}
