/*
 * Keeps a column of controls in step with a schedule that the host holds too. An edit by the user
 * first writes to that schedule and then goes through _changed, which has _sync bring the controls
 * in line with it and afterwards tells the host. Row i stands for block i: a row finds its block
 * by position alone, so whatever adds or removes one must keep both lists aligned. Text that does
 * not read exists only in the fields, which is why problem has to ask them as well as the
 * schedule.
 */
#include "views/schedule_editor.h"

#include "views/block_set.h"
#include "views/common.h"
#include "views/elided_label.h"
#include "views/line_icons.h"
#include "views/list_caps.h"
#include "views/schedule_fields.h"
#include "views/schedule_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace {

// A flat text button whose icon starts near where the chips above it start.
QPushButton* textButton(const QString& text, const QString& id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setProperty("kind", "text");
    button->setProperty("inset", "none");
    button->setFlat(true);
    pressOnEnter(button);
    return button;
}

// Which blocks repeat one listed before them. Sorted by content, keeping their order among
// equals, a block listed again lands right after the one it repeats: one pass finds them all,
// where comparing each with those before it stalls the window on a long list from outside.
QList<bool> repeats(const QList<ScheduleBlock>& blocks) {
    // Holds positions, not blocks. For blocks A, B, A, with A sorting first, it becomes 0, 2, 1:
    // position 2 equals its neighbour 0 and is marked, while the first A is not.
    QList<qsizetype> order(blocks.size());
    std::iota(order.begin(), order.end(), 0);
    // Equal blocks end up as neighbours only while blockBefore orders by everything that ==
    // compares.
    std::stable_sort(order.begin(), order.end(), [&blocks](qsizetype a, qsizetype b) {
        return blockBefore(blocks[a], blocks[b]);
    });
    QList<bool> repeated(blocks.size(), false);
    // Starting at 1 leaves an empty list or a single block without any comparison.
    for (qsizetype k = 1; k < order.size(); ++k)
        repeated[order[k]] = blocks[order[k]] == blocks[order[k - 1]];
    return repeated;
}

} // namespace

ScheduleEditor::ScheduleEditor(std::shared_ptr<ServiceSchedule> schedule,
                               std::function<void()> onChanged, const QString& tz, QWidget* parent)
    : QWidget(parent), schedule_(std::move(schedule)), onChanged_(std::move(onChanged)), tz_(tz) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    // The click handler copies `block`, a function pointer, so it outlives the constructor, and
    // each click adds a freshly made block.
    auto preset = [&](const QString& text, const QString& id, ScheduleBlock (*block)()) {
        QPushButton* button = chip(text, id, this);
        showLineIcon(button, plusIcon);
        connect(button, &QPushButton::clicked, this, [this, block] { _add(block()); });
        presets->addWidget(button);
        presets_.append(button);
    };
    preset(QStringLiteral("Sunday morning"), "sched-preset-sunday", &sundayMorning);
    preset(QStringLiteral("Midweek rehearsal"), "sched-preset-midweek", &midweekRehearsal);
    presets->addStretch(1);
    column->addLayout(presets);

    // The rows become children of this widget: _sync reaches it as list_->parentWidget().
    auto* list = new QWidget(this);
    list->setObjectName("sched-list");
    list_ = new QVBoxLayout(list);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(4); // each row keeps a line for its hints below it
    empty_ = plainLabel(QStringLiteral("No times yet — add one above or below."), list);
    empty_->setObjectName("sched-empty");
    list_->addWidget(empty_);
    column->addWidget(list);
    notShown_ = smallText(QString(), "sched-not-shown", this);
    notShown_->hide();
    column->addWidget(notShown_);

    add_ = textButton(QStringLiteral("Add a time"), "sched-add", this);
    showLineIcon(add_, plusIcon);
    connect(add_, &QPushButton::clicked, this, [this] { _add(ScheduleBlock()); });
    cap_ = smallText(QStringLiteral("A schedule holds at most %1 times.").arg(maxBlocks),
                     "sched-cap", this);
    cap_->hide();
    auto* addLine = new QHBoxLayout;
    addLine->setSpacing(8);
    addLine->addWidget(add_);
    addLine->addWidget(cap_);
    addLine->addStretch(1);
    // Has no text yet: _sync writes the current minutes into it.
    rolls_ = textButton(QString(), "sched-rolls", this);
    auto* actions = new QVBoxLayout;
    actions->setSpacing(2);
    actions->addLayout(addLine);
    actions->addWidget(rolls_, 0, Qt::AlignLeft);
    column->addLayout(actions);

    minutes_ = new QWidget(this);
    auto* fields = new QHBoxLayout(minutes_);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(24);
    // The member pointer lets one handler serve both fields. The handler reads schedule_ at each
    // edit, so after setSchedule it writes to the new schedule.
    auto minuteField = [&](const QString& caption, const QString& id,
                           int ServiceSchedule::*member) {
        auto* field = new MinuteField(
            caption, id, maxRollMinutes,
            [this, member](int minutes) {
                (*schedule_).*member = minutes;
                _changed();
            },
            minutes_);
        fields->addWidget(field);
        return field;
    };
    preRoll_ = minuteField(QStringLiteral("Minutes early"), "sched-pre-roll",
                           &ServiceSchedule::preRollMin);
    postRoll_ = minuteField(QStringLiteral("Minutes after"), "sched-post-roll",
                            &ServiceSchedule::postRollMin);
    fields->addStretch(1);
    minutes_->hide();
    column->addWidget(minutes_);
    // Fields holding what does not read stay in view.
    connect(rolls_, &QPushButton::clicked, this, [this] {
        // isHidden asks for the widget's own state, so the toggle does not depend on whether the
        // editor itself is on screen.
        setShown(minutes_, minutes_->isHidden() || preRoll_->invalid() || postRoll_->invalid());
    });

    footnote_ = smallText(QString(), "sched-footnote", this);
    wrapWithin(footnote_); // names the time zone the service gives
    column->addWidget(footnote_);

    // _sync never touches the minute fields, so they are filled here and in setSchedule.
    preRoll_->reset(schedule_->preRollMin);
    postRoll_->reset(schedule_->postRollMin);
    _sync(true);
    // _sync chains the tabs only when the number of rows changes, so a schedule without blocks
    // still needs this call.
    _chainTabs();
}

ScheduleEditor::~ScheduleEditor() = default;

ScheduleBlock ScheduleEditor::sundayMorning() {
    return {QStringLiteral("sun"), QStringLiteral("09:00"), QStringLiteral("12:00"),
            QStringLiteral("Service")};
}

ScheduleBlock ScheduleEditor::midweekRehearsal() {
    return {QStringLiteral("wed"), QStringLiteral("18:30"), QStringLiteral("20:30"),
            QStringLiteral("Rehearsal")};
}

void ScheduleEditor::setSchedule(std::shared_ptr<ServiceSchedule> schedule, const QString& tz) {
    // Compares the objects, not their contents: an equal copy in another object still resets the
    // fields. It has to come before the move below.
    const bool another = schedule != schedule_;
    schedule_ = std::move(schedule);
    tz_ = tz;
    if (another) {
        preRoll_->reset(schedule_->preRollMin);
        postRoll_->reset(schedule_->postRollMin);
    }
    _sync(another);
}

// Gives the first obstacle found: row times, then roll minutes, then repeats. While a field does
// not read, the schedule holds its earlier value, so repeats are looked for only once the fields
// have passed.
std::optional<QString> ScheduleEditor::problem() const {
    for (const ScheduleRow* row : rows_) {
        const std::optional<QString> typed = row->invalidText();
        if (!typed)
            continue;
        // A field left blank has no text worth quoting, so it gets a message of its own.
        if (typed->trimmed().isEmpty())
            return QStringLiteral("Fill in every start and end time to save.");
        return QStringLiteral("“%1” isn’t a time. Type it like 9:30 AM to save.").arg(*typed);
    }
    for (const MinuteField* field : {preRoll_, postRoll_}) {
        if (field->invalid())
            return QStringLiteral("%1 must be 0 to %2 to save.")
                .arg(field->caption())
                .arg(maxRollMinutes);
    }
    // Covers the whole schedule, also blocks past the last row, where _sync checks just the shown
    // ones.
    const QList<ScheduleBlock>& blocks = schedule_->blocks;
    const QList<bool> repeated = repeats(blocks);
    const auto first = std::find(repeated.begin(), repeated.end(), true);
    if (first != repeated.end())
        return QStringLiteral("%1 is listed twice. Change or remove one to save.")
            .arg(blockName(blocks[first - repeated.begin()]));
    return std::nullopt;
}

// A repeated block does not count here: the schedule does hold it, though problem reports it.
bool ScheduleEditor::holdsUnsavedText() const {
    return preRoll_->invalid() || postRoll_->invalid() ||
           std::any_of(rows_.begin(), rows_.end(),
                       [](const ScheduleRow* row) { return row->invalidText().has_value(); });
}

void ScheduleEditor::_add(const ScheduleBlock& block) {
    // The add button is disabled when the list is full but the presets are not, so the limit is
    // also kept here: with 14 blocks a preset click changes nothing and the host is not called.
    if (schedule_->blocks.size() >= maxBlocks)
        return;
    schedule_->blocks.append(block);
    _changed();
}

void ScheduleEditor::_edit(ScheduleRow* row, const std::function<void(ScheduleBlock&)>& change) {
    // The row is looked up at the time of the edit, since its position shifts when an earlier row
    // is removed. A row without a block is ignored.
    const qsizetype index = rows_.indexOf(row);
    if (index < 0 || index >= schedule_->blocks.size())
        return;
    change(schedule_->blocks[index]);
    // Also when nothing changed: a field may have started or stopped reading.
    _changed();
}

void ScheduleEditor::_remove(ScheduleRow* row) {
    // The same position leaves both lists, so later rows keep their blocks along with any text
    // being typed. Left to _sync, the last row would go instead, and such text would end up beside
    // another block.
    const qsizetype index = rows_.indexOf(row);
    if (index < 0 || index >= schedule_->blocks.size())
        return;
    schedule_->blocks.removeAt(index);
    rows_.removeAt(index);
    // The row's own remove button is being handled right now.
    row->hide();
    // Without a parent the row leaves the list at once, so its name is free for the row that moves
    // up; deletion waits for the event loop.
    row->setParent(nullptr);
    row->deleteLater();
    // Names carry the position: once row 1 of three is gone, the former row 2 becomes
    // "sched-row-1".
    for (qsizetype i = index; i < rows_.size(); ++i)
        rows_[i]->setIndex(int(i));
    // _sync counts the rows only after this removal and may see no change, so the tab order is
    // rebuilt here.
    _chainTabs();
    _changed();
}

void ScheduleEditor::_changed() {
    // Runs before the host is told, so that a host asking problem from onChanged finds the rows up
    // to date.
    _sync();
    if (onChanged_)
        onChanged_();
}

void ScheduleEditor::_sync(bool reset) {
    const QList<ScheduleBlock>& blocks = schedule_->blocks;
    // Rows from this position on are new in this call.
    const qsizetype before = rows_.size();
    // A schedule from the service may hold more than the editor makes: the rest stays as it is.
    const qsizetype shown = std::min<qsizetype>(blocks.size(), shownAtMost::scheduleTimes);
    // Dropping rows from the end leaves the others at their positions.
    while (rows_.size() > shown) {
        ScheduleRow* row = rows_.takeLast();
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    // The callbacks pass the row itself rather than an index, so they stay right when rows are
    // renumbered.
    while (rows_.size() < shown) {
        auto* row = new ScheduleRow(
            [this](ScheduleRow* edited, const std::function<void(ScheduleBlock&)>& change) {
                _edit(edited, change);
            },
            [this](ScheduleRow* removed) { _remove(removed); }, list_->parentWidget());
        row->setIndex(int(rows_.size()));
        rows_.append(row);
        list_->addWidget(row);
        row->show();
    }
    // Only blocks before a shown one can make it a repeat.
    const QList<bool> repeated = repeats(blocks.first(shown));
    // A new row is always reset, as its fields are still empty. With 3 rows before and 5 blocks,
    // rows 3 and 4 are reset even when the call is not a reset.
    for (qsizetype i = 0; i < shown; ++i) {
        const std::optional<qsizetype> overlapped = overlapsEarlier(*schedule_, i);
        rows_[i]->showBlock(blocks[i], repeated[i],
                            overlapped ? std::optional(blocks[*overlapped]) : std::nullopt,
                            reset || i >= before);
    }
    setShown(empty_, blocks.isEmpty());
    if (blocks.size() > shown)
        setTextIfChanged(notShown_, notShownText(blocks.size() - shown));
    setShown(notShown_, blocks.size() > shown);
    const bool full = blocks.size() >= maxBlocks;
    add_->setEnabled(!full);
    // The tip says why the button is disabled; an empty one clears it when there is room again.
    const QString addTip = full ? cap_->text() : QString();
    if (add_->toolTip() != addTip)
        add_->setToolTip(addTip);
    setShown(cap_, full);
    const QString rolls = QStringLiteral("Start %1 min early · keep going %2 min after")
                              .arg(schedule_->preRollMin)
                              .arg(schedule_->postRollMin);
    // _sync runs at every keystroke in a field, so a text that is already right is not set again.
    if (rolls_->text() != rolls)
        rolls_->setText(rolls);
    setTextIfChanged(
        footnote_,
        QStringLiteral("Times are in this computer’s time zone (%1).").arg(timeZoneText(tz_)));
    if (rows_.size() != before)
        _chainTabs();
}

void ScheduleEditor::setTabsAfter(QWidget* before) {
    tabsAfter_ = before;
    _chainTabs();
}

void ScheduleEditor::_chainTabs() {
    QList<QWidget*> stops;
    // A QPointer turns null when its widget is destroyed; the chain then starts at the presets.
    if (tabsAfter_)
        stops << tabsAfter_;
    stops << presets_;
    for (const ScheduleRow* row : rows_)
        stops << row->tabStops();
    // The minute inputs stay in the chain while hidden: Qt passes over them until they are shown.
    stops << add_ << rolls_ << preRoll_->input() << postRoll_->input();
    // Links go from front to back, each building on the one before: A to B, then B to C, gives A,
    // B, C.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

QCoro::Task<bool> ScheduleEditor::confirmLongBlocks(QList<ScheduleBlock> alreadyKept) {
    // While the question is open the editor can be destroyed and its schedule edited or replaced,
    // hence the QPointer and the copy below.
    const QPointer<ScheduleEditor> self(this);
    const ServiceSchedule asked = *schedule_;
    auto asking = ::confirmLongBlocks(this, asked, alreadyKept);
    const bool keep = co_await std::move(asking);
    // Past this point members are used, so an editor that is gone ends here with the answer alone.
    if (keep || !self)
        co_return keep;
    // Only a shown row can take the focus: the search stops where the rows do.
    const BlockSet kept(alreadyKept);
    const QList<ScheduleBlock> shown =
        schedule_->blocks.first(std::min(rows_.size(), schedule_->blocks.size()));
    // Goes through the blocks that were asked about but looks for them in the schedule as it is
    // now. One that has changed meanwhile gives -1, and the next long block is tried.
    for (const LongBlock& each : longBlocks(asked)) {
        const qsizetype index = shown.indexOf(each.block);
        if (index >= 0 && !kept.contains(each.block)) {
            rows_[index]->focusStart();
            break;
        }
    }
    co_return false;
}
