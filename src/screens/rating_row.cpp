/*
 * Builds a row of five score buttons and a dismiss button that all report through the one rated
 * signal; the row neither stores the answer nor hides itself.
 */
#include "screens/rating_row.h"

#include "views/common.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

RatingRow::RatingRow(QWidget* parent) : QFrame(parent) {
    setObjectName("rating-row");
    setProperty("card", true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 4, 6);
    row->setSpacing(2);
    row->addWidget(plainLabel(QStringLiteral("How did the service sound?"), this), 1);
    for (int n = 1; n <= 5; ++n) {
        auto* button = new QPushButton(QString::number(n), this);
        button->setObjectName(QStringLiteral("rate-%1").arg(n));
        button->setAccessibleName(QStringLiteral("%1 out of 5").arg(n));
        button->setProperty("kind", "text");
        button->setMinimumSize(36, 36);
        connect(button, &QPushButton::clicked, this, [this, n] { emit rated(n); });
        row->addWidget(button);
    }
    auto* dismiss = new QToolButton(this);
    dismiss->setObjectName("rating-dismiss");
    dismiss->setToolTip(QStringLiteral("Not now"));
    dismiss->setAccessibleName(dismiss->toolTip());
    dismiss->setText(QStringLiteral("✕"));
    dismiss->setAutoRaise(true);
    // An empty rating means dismissed, so a receiver must check for a value before reading a
    // score.
    connect(dismiss, &QToolButton::clicked, this, [this] { emit rated(std::nullopt); });
    row->addWidget(dismiss);
}

void RatingRow::setBusy(bool busy) {
    // QPushButton and QToolButton both derive from QAbstractButton, so this one search also covers
    // the dismiss button, and nothing in the row can be clicked while busy.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->setEnabled(!busy);
}
