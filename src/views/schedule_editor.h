#pragma once

#include "worker/schedule.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ScheduleRow;

// Paints a label's text in the error colour (and marks it for the theme).
void showAsError(QLabel* label);

// Edits a schedule shared with its host, in place: presets, one row per block, the roll minutes
// and the time-zone footnote. After every change it updates itself and calls onChanged.
//
// Identifiers: "sched-preset-sunday", "sched-preset-midweek", "sched-list", "sched-empty",
// "sched-add", "sched-rolls", "sched-pre-roll", "sched-post-roll", "sched-footnote"; per row
// "sched-row-{i}", its day chips "sched-row-{i}-{code}", its time fields "sched-row-{i}-start"
// and "sched-row-{i}-end" (their error lines add "-error"), its kind "sched-row-{i}-type" and
// "sched-remove-{i}".
class ScheduleEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxBlocks = 14;

    ScheduleEditor(std::shared_ptr<ServiceSchedule> schedule, std::function<void()> onChanged,
                   const QString& tz, QWidget* parent = nullptr);
    ~ScheduleEditor() override;

    // The host shows the editor again, on the same schedule or another one. Rows follow the
    // blocks in place; a field being typed in keeps its text. Another schedule object also
    // resets the minute fields.
    void setSchedule(std::shared_ptr<ServiceSchedule> schedule, const QString& tz);
    const std::shared_ptr<ServiceSchedule>& schedule() const { return schedule_; }

    static ScheduleBlock sundayMorning();
    static ScheduleBlock midweekRehearsal();

private:
    void _add(const ScheduleBlock& block);
    void _edit(int index, const std::function<void(ScheduleBlock&)>& change);
    void _remove(int index);
    void _typedMinutes(QLineEdit* field, int ServiceSchedule::*member);
    void _resetMinutes();
    void _changed();
    void _sync();

    std::shared_ptr<ServiceSchedule> schedule_;
    std::function<void()> onChanged_;
    QString tz_;
    QList<ScheduleRow*> rows_;
    QVBoxLayout* list_;
    QLabel* empty_;
    QPushButton* add_;
    QPushButton* rolls_;
    QWidget* minutes_;
    QLineEdit* preRoll_;
    QLineEdit* postRoll_;
    QLabel* footnote_;
};

// Asks about blocks longer than three hours in the dialog "soft-cap-dialog": true when there
// are none ("soft-cap-keep" also gives true), false for "soft-cap-change" or a closed dialog.
QCoro::Task<bool> confirmLongBlocks(QPointer<QWidget> context, ServiceSchedule schedule);
