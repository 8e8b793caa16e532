#pragma once

#include "views/common.h"
#include "views/long_block_question.h"
#include "views/schedule_fields.h" // showAsError, for the editor's hosts
#include "worker/schedule.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;
class MinuteField;
class ScheduleRow;

// Edits a schedule shared with its host, in place: presets, one row per block, the roll minutes
// and the time-zone footnote. After every change, and whenever what it would say about the
// schedule changes, it updates itself and calls onChanged. A field keeps what the operator typed
// until the operator changes it: an invalid text stays, marked, and the schedule keeps the value
// it had before that edit meanwhile.
//
// Identifiers: "sched-preset-sunday", "sched-preset-midweek", "sched-list", "sched-empty",
// "sched-not-shown", "sched-add", "sched-cap", "sched-rolls", "sched-pre-roll", "sched-post-roll"
// (their error lines add "-error"), "sched-footnote"; per row "sched-row-{i}", its day chips
// "sched-row-{i}-{code}", its time fields "sched-row-{i}-start" and "sched-row-{i}-end" (their
// error lines add "-error"), its kind "sched-row-{i}-type", "sched-remove-{i}" and the notes
// "sched-row-{i}-duplicate" and "sched-row-{i}-overlap" (a time overlapping an earlier one's,
// which is only pointed out: saving stays possible).
class ScheduleEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxBlocks = 14;
    static constexpr int maxRollMinutes = 240;

    ScheduleEditor(std::shared_ptr<ServiceSchedule> schedule, std::function<void()> onChanged,
                   const QString& tz, QWidget* parent = nullptr);
    ~ScheduleEditor() override;

    // The host shows the editor again, on the same schedule or another one. On the same one
    // nothing typed is touched. Another schedule object puts its values into the fields, except
    // where a field being typed in already says the same.
    void setSchedule(std::shared_ptr<ServiceSchedule> schedule, const QString& tz);
    const std::shared_ptr<ServiceSchedule>& schedule() const { return schedule_; }

    // Tab reaches the editor's controls right after this one.
    void setTabsAfter(QWidget* before);

    // Why the schedule cannot be saved as the editor shows it: a field that does not read, or
    // a block listed twice. None when it can.
    std::optional<QString> problem() const;
    // Some field shows a text the schedule does not hold.
    bool holdsUnsavedText() const;

    // confirmLongBlocks on the schedule as it is now; when the operator does not keep them, the
    // first long block's start time takes the focus, to be changed there.
    QCoro::Task<bool> confirmLongBlocks(QList<ScheduleBlock> alreadyKept = {});

    static ScheduleBlock sundayMorning();
    static ScheduleBlock midweekRehearsal();

private:
    void _add(const ScheduleBlock& block);
    void _edit(ScheduleRow* row, const std::function<void(ScheduleBlock&)>& change);
    void _remove(ScheduleRow* row);
    void _changed();
    void _sync(bool reset = false);
    void _chainTabs();

    std::shared_ptr<ServiceSchedule> schedule_;
    std::function<void()> onChanged_;
    QString tz_;
    QList<ScheduleRow*> rows_;
    QPointer<QWidget> tabsAfter_;
    QList<QWidget*> presets_;
    QVBoxLayout* list_;
    QLabel* empty_;
    QLabel* notShown_; // under a list longer than is shown
    QPushButton* add_;
    QLabel* cap_;
    QPushButton* rolls_;
    QWidget* minutes_;
    MinuteField* preRoll_;
    MinuteField* postRoll_;
    QLabel* footnote_;
};
