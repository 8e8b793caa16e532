#include "views/readable_column.h"

#include <QLayout>
#include <QResizeEvent>

ReadableColumn::ReadableColumn(int side, QWidget* parent) : QWidget(parent), side_(side) {}

void ReadableColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (QLayout* layout = this->layout()) {
        const QMargins now = layout->contentsMargins();
        // Content that cannot narrow to the column (its smallest width less the margins it has
        // now) takes the room from the margins: margins set from the width alone would make the
        // page wider than it is, which widens it again on the next resize.
        const int content = layout->minimumSize().width() - now.left() - now.right();
        const int side = std::max(side_, (width() - std::max(readableWidth, content)) / 2);
        if (now.left() != side || now.right() != side)
            layout->setContentsMargins(side, now.top(), side, now.bottom());
    }
}
