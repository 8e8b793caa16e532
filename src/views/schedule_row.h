#pragma once

#include "worker/schedule.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class TimeField;

// One block: day chips, start and end, its kind and a remove button, in one line that wraps
// only between those three groups, with the time fields' hints below them and a note when the
// block is listed twice or overlaps another.
class ScheduleRow : public QWidget {
public:
    using Edit = std::function<void(ScheduleRow*, const std::function<void(ScheduleBlock&)>&)>;

    ScheduleRow(Edit edit, std::function<void(ScheduleRow*)> remove, QWidget* parent);

    // Names the row and its controls after its place in the list.
    void setIndex(int index);
    // `overlapped`: the block before it that its time overlaps, if any.
    void showBlock(const ScheduleBlock& block, bool duplicate,
                   const std::optional<ScheduleBlock>& overlapped, bool reset);
    // The operator goes on at the block's start time.
    void focusStart();
    std::optional<QString> invalidText() const;
    // The row's controls in the order Tab visits them.
    QList<QWidget*> tabStops() const;

private:
    Edit edit_;
    QList<QPushButton*> days_;
    TimeField* start_;
    TimeField* end_;
    QComboBox* kind_;
    QToolButton* remove_;
    QLabel* duplicate_;
    QLabel* overlap_;
};
