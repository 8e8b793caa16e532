/*
 * Draws the frame of a list card and its rows, and leaves the asking to reload(), which the
 * derived card supplies. Each answer replaces the one before: the rows are cleared, then filled
 * again, and addRows() limits how many are built.
 */
#include "screens/asked_list_card.h"

#include "views/elided_label.h"
#include "views/info_card.h"
#include "views/line_icons.h"
#include "views/list_caps.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

QWidget* denseRow(const QString& id, std::function<QIcon(const QWidget*)> icon,
                  const QString& title, const QString& subtitle, QWidget* trailing,
                  QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(12);
    auto* mark = plainLabel(row);
    mark->setFixedSize(20, 20);
    showLineIcon(mark, std::move(icon));
    layout->addWidget(mark, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = plainLabel(title, row);
    heading->setObjectName(QStringLiteral("row-title"));
    wrapWithin(heading); // names people and the service gave
    QFont bold = heading->font();
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    texts->addWidget(heading);
    QLabel* line = smallText(subtitle, QStringLiteral("row-subtitle"), row);
    wrapWithin(line);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    // trailing may be null; if given, the row becomes its parent and deletes it.
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

AskedListFrame::AskedListFrame(const QString& id, const QString& title, const QString& refreshId,
                               QWidget* parent)
    : InfoCard(id, title, new QWidget, new QToolButton, nullptr, parent),
      progress_(new QProgressBar(body())), column_(new QVBoxLayout(body())),
      rows_(new QVBoxLayout) {
    auto* refresh = static_cast<QToolButton*>(trailing());
    refresh->setObjectName(refreshId);
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(refresh->toolTip());
    refresh->setIconSize({18, 18});
    refresh->setAutoRaise(true);
    showLineIcon(refresh, refreshIcon);
    // reload() is pure virtual in this class, so it is only tied to the click and not called while
    // the frame is being built.
    connect(refresh, &QToolButton::clicked, this, [this] { reload(); });

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    progress_->setRange(0, 0); // endless
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    progress_->setAccessibleName(QStringLiteral("Loading"));
    progress_->hide();
    column_->addWidget(progress_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    column_->addLayout(rows_);
}

void AskedListFrame::clearRows() {
    // takeAt() returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void AskedListFrame::addRows(qsizetype count, int atMost, const QString& notShownId,
                             const std::function<QWidget*(qsizetype)>& row) {
    // With count 12 and atMost 10, entries 0 to 9 get rows and the line after them counts 2. With
    // 10 or fewer there is no such line.
    for (qsizetype i = 0; i < std::min<qsizetype>(count, atMost); ++i)
        rows_->addWidget(row(i));
    if (count > atMost)
        rows_->addWidget(smallText(notShownText(count - atMost), notShownId, body()));
}
