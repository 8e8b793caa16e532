/*
 * Shows one block as day chips, two times and a kind, without keeping a copy of it. Each input by
 * the user becomes a small function that changes a block, passed to edit_ together with the row;
 * whoever owns the blocks applies it and answers through showBlock, which sets the controls again.
 * That answer must not look like new input, so the row listens to signals that only the user sets
 * off. Object names come from setIndex, which has to be called again when the row's position
 * changes.
 */
#include "views/schedule_row.h"

#include "views/common.h"
#include "views/flow_layout.h"
#include "views/line_icons.h"
#include "views/schedule_fields.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A wheel turned over a drop-down without focus scrolls the page rather than choosing for the
// block under the pointer.
class WheelPassesBy : public QObject {
public:
    using QObject::QObject;

protected:
    // The cast requires that this filter is installed on widgets only.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        event->ignore(); // on to the page
        return true;
    }
};

// Controls kept together on one line.
QWidget* group(QWidget* parent, int spacing) {
    auto* widget = new QWidget(parent);
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return widget;
}

} // namespace

ScheduleRow::ScheduleRow(Edit edit, std::function<void(ScheduleRow*)> remove, QWidget* parent)
    : QWidget(parent), edit_(std::move(edit)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* lineWidget = new QWidget(this);
    auto* line = new FlowLayout(lineWidget, 12);
    line->setLeadAlone(true); // the days above, the times with the kind below
    // Made before the time fields, which register their hints with it while they are built.
    auto* notes = new NoteStrip(this);
    QWidget* days = group(lineWidget, 6);
    for (const QString& code : dayCodes()) {
        QPushButton* day = chip(dayName(code), QString(), days);
        day->setCheckable(true);
        connect(day, &QPushButton::clicked, this, [this, day, code] {
            day->setChecked(true); // a second click keeps the day chosen
            // The function refers to locals of this handler, so edit_ has to run it before
            // returning and must not store it.
            edit_(this, [&](ScheduleBlock& block) { block.day = code; });
        });
        days_.append(day);
        days->layout()->addWidget(day);
    }
    line->addWidget(days);
    QWidget* times = group(lineWidget, 6);
    // One maker serves both ends: the member pointer says which time of the block an edit writes.
    auto timeField = [&](QString ScheduleBlock::*member) {
        return new TimeField(
            notes,
            [this, member](const QString& time) {
                edit_(this, [&](ScheduleBlock& block) { block.*member = time; });
            },
            times);
    };
    start_ = timeField(&ScheduleBlock::start);
    start_->setAccessibleName(QStringLiteral("Starts at"));
    end_ = timeField(&ScheduleBlock::end);
    end_->setAccessibleName(QStringLiteral("Ends at"));
    times->layout()->addWidget(start_);
    times->layout()->addWidget(plainLabel(QStringLiteral("to"), times));
    times->layout()->addWidget(end_);
    line->addWidget(times);
    QWidget* kind = group(lineWidget, 6);
    kind_ = new QComboBox(kind);
    // StrongFocus leaves out focus by wheel. With it, turning the wheel could focus the drop-down
    // first, and the filter would then let it choose.
    kind_->setFocusPolicy(Qt::StrongFocus);
    kind_->installEventFilter(new WheelPassesBy(kind_));
    pressOnEnter(kind_);
    // activated is sent for the user's choice only, not when showBlock sets the index. The item's
    // text itself becomes the block's label.
    connect(kind_, &QComboBox::activated, this, [this](int chosen) {
        const QString label = kind_->itemText(chosen);
        edit_(this, [&](ScheduleBlock& block) { block.label = label; });
    });
    kind->layout()->addWidget(kind_);
    remove_ = new QToolButton(kind);
    remove_->setToolTip(QStringLiteral("Remove this time"));
    remove_->setAccessibleName(remove_->toolTip());
    showLineIcon(remove_, closeIcon);
    remove_->setAutoRaise(true);
    pressOnEnter(remove_);
    connect(remove_, &QToolButton::clicked, this,
            [this, remove = std::move(remove)] { remove(this); });
    kind->layout()->addWidget(remove_);
    line->addWidget(kind);
    duplicate_ = errorLine(QStringLiteral("Listed twice — change or remove one."), QString(), this);
    overlap_ = smallText(QString(), QString(), this);
    setTone(overlap_, "warn");
    overlap_->hide();
    column->addWidget(lineWidget);
    column->addWidget(notes);
    column->addWidget(duplicate_);
    column->addWidget(overlap_);
}

void ScheduleRow::setIndex(int index) {
    const QString id = QStringLiteral("sched-row-%1").arg(index);
    setObjectName(id);
    // Relies on the chips having been added in the order of dayCodes, as showBlock does.
    for (int i = 0; i < days_.size(); ++i)
        days_[i]->setObjectName(id + QLatin1Char('-') + dayCodes().at(i));
    start_->setId(id + QStringLiteral("-start"));
    end_->setId(id + QStringLiteral("-end"));
    kind_->setObjectName(id + QStringLiteral("-type"));
    remove_->setObjectName(QStringLiteral("sched-remove-%1").arg(index));
    duplicate_->setObjectName(id + QStringLiteral("-duplicate"));
    overlap_->setObjectName(id + QStringLiteral("-overlap"));
}

void ScheduleRow::showBlock(const ScheduleBlock& block, bool duplicate,
                            const std::optional<ScheduleBlock>& overlapped, bool reset) {
    // setChecked does not send clicked, so nothing comes back as an edit. A day that matches no
    // code leaves all chips unchecked.
    for (int i = 0; i < days_.size(); ++i)
        days_[i]->setChecked(dayCodes().at(i) == block.day);
    start_->showValue(block.start, reset);
    end_->showValue(block.end, reset);
    // A label outside the usual kinds gets an entry of its own at the end, so the block's label is
    // shown rather than swapped for another. The entry goes again once the block has a usual kind.
    QStringList kinds = blockKinds();
    if (!kinds.contains(block.label))
        kinds.append(block.label);
    QStringList shown;
    for (int i = 0; i < kind_->count(); ++i)
        shown.append(kind_->itemText(i));
    // Refilling the list moves the current index several times; until the end of this method none
    // of that is announced.
    const QSignalBlocker quiet(kind_);
    if (shown != kinds) {
        kind_->clear();
        kind_->addItems(kinds);
    }
    // The label is in `kinds` by now, so the index is never -1, and the drop-down holds the same
    // entries in the same order.
    kind_->setCurrentIndex(int(kinds.indexOf(block.label)));
    setShown(duplicate_, duplicate);
    if (overlapped)
        setTextIfChanged(
            overlap_, QStringLiteral("Overlaps %1 — check the times.").arg(blockName(*overlapped)));
    // For a repeated block the duplicate note alone is shown, even when an overlap was found as
    // well.
    setShown(overlap_, overlapped.has_value() && !duplicate);
}

void ScheduleRow::focusStart() {
    start_->setFocus(Qt::OtherFocusReason);
}

std::optional<QString> ScheduleRow::invalidText() const {
    const std::optional<QString> start = start_->invalidText();
    // When neither time reads, the start is reported first; the end follows once the start is
    // right.
    return start ? start : end_->invalidText();
}

QList<QWidget*> ScheduleRow::tabStops() const {
    // The order matches the controls on screen from first to last; the editor joins these lists
    // row after row.
    QList<QWidget*> stops(days_.begin(), days_.end());
    stops << start_ << end_ << kind_ << remove_;
    return stops;
}
