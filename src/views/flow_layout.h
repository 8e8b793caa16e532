#pragma once

#include <QLayout>
#include <QList>
#include <algorithm>

// Children laid out left to right, each centred on its line, wrapping onto further lines when
// the width runs out; each line at the left, or with `rightAligned` at the right. With
// `setLeadAlone` the first child takes a line of its own whenever they do not all fit on one,
// so that what follows it stays together rather than one piece trailing on a line below.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent, int spacing, bool rightAligned = false)
        : QLayout(parent), spacing_(spacing), rightAligned_(rightAligned) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~FlowLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void setLeadAlone(bool alone) {
        leadAlone_ = alone;
        invalidate();
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override {
        QSize size;
        for (const QLayoutItem* item : items_)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // The height the items take at the rect's width; places them when asked to.
    int arrange(const QRect& rect, bool place) const {
        int y = rect.y();
        QList<QLayoutItem*> line;
        int lineWidth = 0;
        auto endLine = [&] {
            int height = 0;
            for (const QLayoutItem* item : line)
                height = std::max(height, item->sizeHint().height());
            int x = rightAligned_ ? rect.right() + 1 - lineWidth : rect.x();
            for (QLayoutItem* item : line) {
                const QSize hint = item->sizeHint();
                if (place)
                    item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
                x += hint.width() + spacing_;
            }
            y += height + spacing_;
            line.clear();
            lineWidth = 0;
        };
        int oneLine = -spacing_;
        for (const QLayoutItem* item : items_)
            if (!item->isEmpty())
                oneLine += spacing_ + item->sizeHint().width();
        const bool breakAfterLead = leadAlone_ && oneLine > rect.width();
        for (QLayoutItem* item : items_) {
            if (item->isEmpty())
                continue;
            const int width = item->sizeHint().width();
            if (!line.isEmpty() &&
                (lineWidth + spacing_ + width > rect.width() || (breakAfterLead && y == rect.y())))
                endLine();
            lineWidth += (line.isEmpty() ? 0 : spacing_) + width;
            line.append(item);
        }
        if (!line.isEmpty())
            endLine();
        return std::max(0, y - spacing_ - rect.y());
    }

    QList<QLayoutItem*> items_;
    int spacing_;
    bool rightAligned_;
    bool leadAlone_ = false;
};
