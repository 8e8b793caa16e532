/*
 * Fills the card with a short text and a copy button, and keeps that button disabled from a click
 * until the copy task handed to the constructor has finished.
 */
#include "screens/help_card.h"

#include "views/info_card.h"
#include "views/line_icons.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

HelpCard::HelpCard(Copy copy, QWidget* parent)
    : InfoCard("diagnostics-card", QStringLiteral("Help"), new QWidget, nullptr, nullptr, parent),
      copy_(std::move(copy)) {
    auto* column = bodyColumn(12);
    column->addWidget(smallText(QStringLiteral("If something is wrong, copy these details and "
                                               "paste them into an email to the Tessil team."),
                                "diagnostics-text", body()));
    copyButton_ =
        kindButton(QStringLiteral("Copy diagnostics"), "copy-diagnostics", "outlined", body());
    copyButton_->setIconSize(QSize(16, 16));
    showLineIcon(copyButton_, copyIcon, 16);
    column->addWidget(copyButton_, 0, Qt::AlignLeft);
    connect(copyButton_, &QPushButton::clicked, this, [this] { _copy(); });
}

// One copy at a time; the card may go while the report is gathered.
QCoro::Task<> HelpCard::_copy() {
    // Destroying the card while the await below is suspended clears this pointer, which is how the
    // resumed coroutine learns that copyButton_ is gone and must not be enabled.
    QPointer<HelpCard> self(this);
    copyButton_->setEnabled(false);
    auto copied = copy_();
    co_await std::move(copied);
    if (self)
        copyButton_->setEnabled(true);
}
