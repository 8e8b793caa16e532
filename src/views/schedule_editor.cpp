#include "views/schedule_editor.h"

#include "views/common.h"
#include "views/elided_label.h"
#include "views/flow_layout.h"
#include "views/line_icons.h"
#include "views/list_caps.h"

#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString timeHint = QStringLiteral("e.g. 9:30 AM");

enum class Glyph { add, close };

// A plain line icon on a button, in the button's text colour, drawn again whenever that
// colour changes (the theme switches, or the sheet styles the button).
class GlyphIcon : public QObject {
public:
    GlyphIcon(QAbstractButton* button, Glyph glyph)
        : QObject(button), button_(button), glyph_(glyph) {
        _draw();
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            _draw();
        return false;
    }

private:
    void _draw() {
        const QColor colour = button_->palette().color(QPalette::ButtonText);
        button_->setIcon(QIcon(drawnPixmap(32, [this, &colour](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
            if (glyph_ == Glyph::add) {
                painter.drawLine(16, 6, 16, 26);
                painter.drawLine(6, 16, 26, 16);
            } else {
                painter.drawLine(9, 9, 23, 23);
                painter.drawLine(23, 9, 9, 23);
            }
        })));
    }

    QAbstractButton* button_;
    Glyph glyph_;
};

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

QPushButton* chip(const QString& text, const QString& id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setProperty("chip", true);
    pressOnEnter(button);
    return button;
}

QLabel* smallLabel(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

QLabel* errorLine(const QString& text, const QString& id, QWidget* parent) {
    QLabel* line = smallLabel(text, parent);
    line->setObjectName(id);
    showAsError(line);
    line->hide();
    return line;
}

// Keeps the widget's room in the layout while it is hidden, so what is below never moves.
void holdPlace(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// Also true while the window is in the background with the field as its focus.
bool focused(const QWidget* field) {
    return field->hasFocus() || field->window()->focusWidget() == field;
}

void setTextIfDiffers(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
}

// A wheel turned over a drop-down without focus scrolls the page rather than choosing for the
// block under the pointer.
class WheelPassesBy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        event->ignore(); // on to the page
        return true;
    }
};

// A row's error lines, each under the control it is about; the line's room is kept while none
// shows, so the rows below stay under the pointer when one appears.
class NoteStrip : public QWidget {
public:
    explicit NoteStrip(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        holdPlace(this);
        hide();
    }
    QLabel* note(const QString& text, QWidget* anchor) {
        QLabel* line = errorLine(text, QString(), this);
        notes_.append({line, anchor});
        anchor->installEventFilter(this);
        if (QWidget* holder = anchor->parentWidget()) // it moves with what holds it
            holder->installEventFilter(this);
        return line;
    }
    void setNoteShown(QLabel* line, bool shown) {
        setShown(line, shown);
        const bool any = std::any_of(notes_.begin(), notes_.end(),
                                     [](const Note& note) { return !note.line->isHidden(); });
        setShown(this, any);
        _place();
    }
    QSize sizeHint() const override {
        int height = 0;
        for (const Note& note : notes_)
            height = std::max(height, note.line->sizeHint().height());
        return {0, height};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            _place();
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent*) override { _place(); }

private:
    struct Note {
        QLabel* line;
        QWidget* anchor;
    };
    void _place() {
        const int origin = mapTo(window(), QPoint()).x();
        for (const Note& note : notes_) {
            note.line->move(note.anchor->mapTo(window(), QPoint()).x() - origin, 0);
            note.line->resize(note.line->sizeHint());
        }
    }
    QList<Note> notes_;
};

// One start or end time: typed freely, passed on as soon as it reads as a time, rewritten as
// a clock text when left while it reads. What does not read stays as typed, with its hint, and
// the block gets back the time it had before this edit, not whatever the last key made of it.
class TimeField : public QLineEdit {
public:
    // onTime gets the block's time after each edit.
    TimeField(NoteStrip* notes, std::function<void(const QString&)> onTime, QWidget* parent)
        : QLineEdit(parent), notes_(notes), onTime_(std::move(onTime)),
          error_(notes->note(timeHint, this)) {
        setPlaceholderText(QStringLiteral("9:30 AM"));
        setInputMethodHints(Qt::ImhTime | Qt::ImhPreferNumbers);
        setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("12:30 PM")) + 24);
        connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
            const std::optional<QString> time = parseTypedTime(text);
            _setInvalid(!time);
            onTime_(time.value_or(kept_));
        });
    }

    void setId(const QString& id) {
        setObjectName(id);
        error_->setObjectName(id + QStringLiteral("-error"));
    }
    // What was typed, while it does not read as a time.
    std::optional<QString> invalidText() const {
        return invalid_ ? std::optional(text()) : std::nullopt;
    }

    // The block's time as the host shows it now. Only a reset replaces what the operator
    // typed, and even then not in a focused field that already reads as that time.
    void showValue(const QString& value, bool reset) {
        value_ = value;
        if (reset ? focused(this) && parseTypedTime(text()) == value : focused(this) || invalid_)
            return;
        _settle();
    }

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // Another window or a menu coming up is not leaving the field.
        if (event->reason() != Qt::ActiveWindowFocusReason &&
            event->reason() != Qt::PopupFocusReason)
            _tidy();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            _tidy();
        QLineEdit::keyPressEvent(event);
    }

private:
    void _tidy() {
        if (!invalid_)
            _settle();
    }
    // Shows the block's time as a clock text; an edit that does not read goes back to it.
    void _settle() {
        kept_ = value_;
        setTextIfDiffers(this, clockLabel(value_));
        _setInvalid(false);
    }
    void _setInvalid(bool invalid) {
        if (invalid_ == invalid)
            return;
        invalid_ = invalid;
        setStyleProperty(this, "error", invalid);
        notes_->setNoteShown(error_, invalid);
    }

    NoteStrip* notes_;
    std::function<void(const QString&)> onTime_;
    QLabel* error_;
    QString value_;
    QString kept_;
    bool invalid_ = false;
};

} // namespace

void showAsError(QLabel* label) {
    setTone(label, "error");
}

// "Minutes early" or "Minutes after": a whole number from 0 to 240, or the text as typed with
// a line saying what it takes while the schedule keeps the minutes it had before the edit.
class MinuteField : public QWidget {
public:
    // onMinutes gets the schedule's minutes after each edit.
    MinuteField(const QString& caption, const QString& id, std::function<void(int)> onMinutes,
                QWidget* parent)
        : QWidget(parent), caption_(caption), input_(new QLineEdit(this)),
          error_(
              errorLine(QStringLiteral("Enter 0 to %1 minutes").arg(ScheduleEditor::maxRollMinutes),
                        id + QStringLiteral("-error"), this)) {
        input_->setObjectName(id);
        input_->setInputMethodHints(Qt::ImhDigitsOnly);
        input_->setFixedWidth(input_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 24);
        auto* label = plainLabel(caption, this);
        label->setBuddy(input_);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        box->addWidget(label);
        box->addWidget(input_, 0, Qt::AlignLeft);
        holdPlace(error_); // the footnote below stays put
        box->addWidget(error_);
        box->addStretch(1);
        // The hint's width is kept from the start, so the field beside does not move.
        setMinimumWidth(std::max(label->sizeHint().width(), error_->sizeHint().width()));
        connect(input_, &QLineEdit::textEdited, this, [this, onMinutes = std::move(onMinutes)] {
            const std::optional<int> typed = minutes();
            _showInvalid(!typed);
            onMinutes(typed.value_or(kept_));
        });
        connect(input_, &QLineEdit::editingFinished, this, [this] {
            if (const std::optional<int> typed = minutes())
                kept_ = *typed;
        });
    }

    const QString& caption() const { return caption_; }
    QLineEdit* input() const { return input_; }
    bool invalid() const { return !error_->isHidden(); }
    std::optional<int> minutes() const {
        bool whole = false;
        const int value = input_->text().trimmed().toInt(&whole);
        if (!whole || value < 0 || value > ScheduleEditor::maxRollMinutes)
            return std::nullopt;
        return value;
    }
    // Another schedule's value, unless the field being typed in already says it.
    void reset(int value) {
        kept_ = value;
        if (focused(input_) && minutes() == value)
            return;
        setTextIfDiffers(input_, QString::number(value));
        _showInvalid(false);
    }

private:
    void _showInvalid(bool invalid) {
        setStyleProperty(input_, "error", invalid);
        setShown(error_, invalid);
    }

    QString caption_;
    QLineEdit* input_;
    QLabel* error_;
    int kept_ = 0;
};

namespace {
// Controls kept together on one line.
QWidget* group(QWidget* parent, int spacing) {
    auto* widget = new QWidget(parent);
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return widget;
}
} // namespace

// One block: day chips, start and end, its kind and a remove button, in one line that wraps
// only between those three groups, with the time fields' hints below them and a note when the
// block is listed twice or overlaps another.
class ScheduleRow : public QWidget {
public:
    using Edit = std::function<void(ScheduleRow*, const std::function<void(ScheduleBlock&)>&)>;

    ScheduleRow(Edit edit, std::function<void(ScheduleRow*)> remove, QWidget* parent)
        : QWidget(parent), edit_(std::move(edit)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* lineWidget = new QWidget(this);
        auto* line = new FlowLayout(lineWidget, 12);
        line->setLeadAlone(true); // the days above, the times with the kind below
        auto* notes = new NoteStrip(this);
        QWidget* days = group(lineWidget, 6);
        for (const QString& code : dayCodes()) {
            QPushButton* day = chip(dayName(code), QString(), days);
            day->setCheckable(true);
            connect(day, &QPushButton::clicked, this, [this, day, code] {
                day->setChecked(true); // a second click keeps the day chosen
                edit_(this, [&](ScheduleBlock& block) { block.day = code; });
            });
            days_.append(day);
            days->layout()->addWidget(day);
        }
        line->addWidget(days);
        QWidget* times = group(lineWidget, 6);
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
        kind_->setFocusPolicy(Qt::StrongFocus);
        kind_->installEventFilter(new WheelPassesBy(kind_));
        pressOnEnter(kind_);
        connect(kind_, &QComboBox::activated, this, [this](int chosen) {
            const QString label = kind_->itemText(chosen);
            edit_(this, [&](ScheduleBlock& block) { block.label = label; });
        });
        kind->layout()->addWidget(kind_);
        remove_ = new QToolButton(kind);
        remove_->setToolTip(QStringLiteral("Remove this time"));
        remove_->setAccessibleName(remove_->toolTip());
        new GlyphIcon(remove_, Glyph::close);
        remove_->setAutoRaise(true);
        pressOnEnter(remove_);
        connect(remove_, &QToolButton::clicked, this,
                [this, remove = std::move(remove)] { remove(this); });
        kind->layout()->addWidget(remove_);
        line->addWidget(kind);
        duplicate_ =
            errorLine(QStringLiteral("Listed twice — change or remove one."), QString(), this);
        overlap_ = smallLabel(QString(), this);
        overlap_->setWordWrap(true);
        setTone(overlap_, "warn");
        overlap_->hide();
        column->addWidget(lineWidget);
        column->addWidget(notes);
        column->addWidget(duplicate_);
        column->addWidget(overlap_);
    }

    // Names the row and its controls after its place in the list.
    void setIndex(int index) {
        const QString id = QStringLiteral("sched-row-%1").arg(index);
        setObjectName(id);
        for (int i = 0; i < days_.size(); ++i)
            days_[i]->setObjectName(id + QLatin1Char('-') + dayCodes().at(i));
        start_->setId(id + QStringLiteral("-start"));
        end_->setId(id + QStringLiteral("-end"));
        kind_->setObjectName(id + QStringLiteral("-type"));
        remove_->setObjectName(QStringLiteral("sched-remove-%1").arg(index));
        duplicate_->setObjectName(id + QStringLiteral("-duplicate"));
        overlap_->setObjectName(id + QStringLiteral("-overlap"));
    }

    // `overlapped`: the block before it that its time overlaps, if any.
    void showBlock(const ScheduleBlock& block, bool duplicate,
                   const std::optional<ScheduleBlock>& overlapped, bool reset) {
        for (int i = 0; i < days_.size(); ++i)
            days_[i]->setChecked(dayCodes().at(i) == block.day);
        start_->showValue(block.start, reset);
        end_->showValue(block.end, reset);
        QStringList kinds = blockKinds();
        if (!kinds.contains(block.label))
            kinds.append(block.label);
        QStringList shown;
        for (int i = 0; i < kind_->count(); ++i)
            shown.append(kind_->itemText(i));
        const QSignalBlocker quiet(kind_);
        if (shown != kinds) {
            kind_->clear();
            kind_->addItems(kinds);
        }
        kind_->setCurrentIndex(int(kinds.indexOf(block.label)));
        setShown(duplicate_, duplicate);
        if (overlapped)
            setTextIfChanged(
                overlap_,
                QStringLiteral("Overlaps %1 — check the times.").arg(blockName(*overlapped)));
        setShown(overlap_, overlapped.has_value() && !duplicate);
    }

    // The operator goes on at the block's start time.
    void focusStart() { start_->setFocus(Qt::OtherFocusReason); }

    std::optional<QString> invalidText() const {
        const std::optional<QString> start = start_->invalidText();
        return start ? start : end_->invalidText();
    }

    // The row's controls in the order Tab visits them.
    QList<QWidget*> tabStops() const {
        QList<QWidget*> stops(days_.begin(), days_.end());
        stops << start_ << end_ << kind_ << remove_;
        return stops;
    }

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

ScheduleEditor::ScheduleEditor(std::shared_ptr<ServiceSchedule> schedule,
                               std::function<void()> onChanged, const QString& tz, QWidget* parent)
    : QWidget(parent), schedule_(std::move(schedule)), onChanged_(std::move(onChanged)), tz_(tz) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    auto preset = [&](const QString& text, const QString& id, ScheduleBlock (*block)()) {
        QPushButton* button = chip(text, id, this);
        new GlyphIcon(button, Glyph::add);
        connect(button, &QPushButton::clicked, this, [this, block] { _add(block()); });
        presets->addWidget(button);
        presets_.append(button);
    };
    preset(QStringLiteral("Sunday morning"), "sched-preset-sunday", &sundayMorning);
    preset(QStringLiteral("Midweek rehearsal"), "sched-preset-midweek", &midweekRehearsal);
    presets->addStretch(1);
    column->addLayout(presets);

    auto* list = new QWidget(this);
    list->setObjectName("sched-list");
    list_ = new QVBoxLayout(list);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(4); // each row keeps a line for its hints below it
    empty_ = plainLabel(QStringLiteral("No times yet — add one above or below."), list);
    empty_->setObjectName("sched-empty");
    list_->addWidget(empty_);
    column->addWidget(list);
    notShown_ = smallLabel(QString(), this);
    notShown_->setObjectName("sched-not-shown");
    notShown_->hide();
    column->addWidget(notShown_);

    add_ = textButton(QStringLiteral("Add a time"), "sched-add", this);
    new GlyphIcon(add_, Glyph::add);
    connect(add_, &QPushButton::clicked, this, [this] { _add(ScheduleBlock()); });
    cap_ = smallLabel(QStringLiteral("A schedule holds at most %1 times.").arg(maxBlocks), this);
    cap_->setObjectName("sched-cap");
    cap_->hide();
    auto* addLine = new QHBoxLayout;
    addLine->setSpacing(8);
    addLine->addWidget(add_);
    addLine->addWidget(cap_);
    addLine->addStretch(1);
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
    auto minuteField = [&](const QString& caption, const QString& id,
                           int ServiceSchedule::*member) {
        auto* field = new MinuteField(
            caption, id,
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
        setShown(minutes_, minutes_->isHidden() || preRoll_->invalid() || postRoll_->invalid());
    });

    footnote_ = smallLabel(QString(), this);
    footnote_->setObjectName("sched-footnote");
    wrapWithin(footnote_); // names the time zone the service gives
    column->addWidget(footnote_);

    preRoll_->reset(schedule_->preRollMin);
    postRoll_->reset(schedule_->postRollMin);
    _sync(true);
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
    const bool another = schedule != schedule_;
    schedule_ = std::move(schedule);
    tz_ = tz;
    if (another) {
        preRoll_->reset(schedule_->preRollMin);
        postRoll_->reset(schedule_->postRollMin);
    }
    _sync(another);
}

std::optional<QString> ScheduleEditor::problem() const {
    for (const ScheduleRow* row : rows_) {
        const std::optional<QString> typed = row->invalidText();
        if (!typed)
            continue;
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
    const QList<ScheduleBlock>& blocks = schedule_->blocks;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks.indexOf(blocks[i]) < i)
            return QStringLiteral("%1 is listed twice. Change or remove one to save.")
                .arg(blockName(blocks[i]));
    }
    return std::nullopt;
}

bool ScheduleEditor::holdsUnsavedText() const {
    return preRoll_->invalid() || postRoll_->invalid() ||
           std::any_of(rows_.begin(), rows_.end(),
                       [](const ScheduleRow* row) { return row->invalidText().has_value(); });
}

void ScheduleEditor::_add(const ScheduleBlock& block) {
    if (schedule_->blocks.size() >= maxBlocks)
        return;
    schedule_->blocks.append(block);
    _changed();
}

void ScheduleEditor::_edit(ScheduleRow* row, const std::function<void(ScheduleBlock&)>& change) {
    const qsizetype index = rows_.indexOf(row);
    if (index < 0 || index >= schedule_->blocks.size())
        return;
    change(schedule_->blocks[index]);
    // Also when nothing changed: a field may have started or stopped reading.
    _changed();
}

void ScheduleEditor::_remove(ScheduleRow* row) {
    const qsizetype index = rows_.indexOf(row);
    if (index < 0 || index >= schedule_->blocks.size())
        return;
    schedule_->blocks.removeAt(index);
    rows_.removeAt(index);
    // The row's own remove button is being handled right now.
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
    for (qsizetype i = index; i < rows_.size(); ++i)
        rows_[i]->setIndex(int(i));
    _chainTabs();
    _changed();
}

void ScheduleEditor::_changed() {
    _sync();
    if (onChanged_)
        onChanged_();
}

void ScheduleEditor::_sync(bool reset) {
    const QList<ScheduleBlock>& blocks = schedule_->blocks;
    const qsizetype before = rows_.size();
    // A schedule from the service may hold more than the editor makes: the rest stays as it is.
    const qsizetype shown = std::min<qsizetype>(blocks.size(), shownAtMost::scheduleTimes);
    while (rows_.size() > shown) {
        ScheduleRow* row = rows_.takeLast();
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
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
    for (qsizetype i = 0; i < shown; ++i) {
        const std::optional<qsizetype> overlapped = overlapsEarlier(*schedule_, i);
        rows_[i]->showBlock(blocks[i], blocks.indexOf(blocks[i]) < i,
                            overlapped ? std::optional(blocks[*overlapped]) : std::nullopt,
                            reset || i >= before);
    }
    setShown(empty_, blocks.isEmpty());
    if (blocks.size() > shown)
        setTextIfChanged(notShown_, notShownText(blocks.size() - shown));
    setShown(notShown_, blocks.size() > shown);
    const bool full = blocks.size() >= maxBlocks;
    add_->setEnabled(!full);
    const QString addTip = full ? cap_->text() : QString();
    if (add_->toolTip() != addTip)
        add_->setToolTip(addTip);
    setShown(cap_, full);
    const QString rolls = QStringLiteral("Start %1 min early · keep going %2 min after")
                              .arg(schedule_->preRollMin)
                              .arg(schedule_->postRollMin);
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
    if (tabsAfter_)
        stops << tabsAfter_;
    stops << presets_;
    for (const ScheduleRow* row : rows_)
        stops << row->tabStops();
    stops << add_ << rolls_ << preRoll_->input() << postRoll_->input();
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

QCoro::Task<bool> ScheduleEditor::confirmLongBlocks(QList<ScheduleBlock> alreadyKept) {
    const QPointer<ScheduleEditor> self(this);
    const ServiceSchedule asked = *schedule_;
    auto asking = ::confirmLongBlocks(this, asked, alreadyKept);
    const bool keep = co_await std::move(asking);
    if (keep || !self)
        co_return keep;
    for (const LongBlock& each : longBlocks(asked)) {
        const qsizetype index = schedule_->blocks.indexOf(each.block);
        if (!alreadyKept.contains(each.block) && index >= 0 && index < rows_.size()) {
            rows_[index]->focusStart();
            break;
        }
    }
    co_return false;
}

QCoro::Task<bool> confirmLongBlocks(QPointer<QWidget> context, ServiceSchedule schedule,
                                    QList<ScheduleBlock> alreadyKept) {
    QList<LongBlock> found = longBlocks(schedule);
    found.removeIf([&](const LongBlock& each) { return alreadyKept.contains(each.block); });
    if (found.isEmpty())
        co_return true;
    if (!context)
        co_return false;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const LongBlock& each : found) {
        auto* line = plainLabel(
            QStringLiteral("%1 is %2 hours long.").arg(blockName(each.block), each.hours), content);
        line->setObjectName("soft-cap-text");
        line->setWordWrap(true);
        column->addWidget(line);
    }
    auto* question =
        plainLabel(QStringLiteral("Services are usually under 3 hours — keep %1?")
                       .arg(found.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")),
                   content);
    question->setObjectName("soft-cap-question");
    question->setWordWrap(true);
    column->addWidget(question);
    const QString title =
        found.size() == 1 ? QStringLiteral("A long time") : QStringLiteral("Long times");
    content->setMinimumWidth(360);
    QPointer<QDialog> dialog =
        questionDialog(context, "soft-cap-dialog", title, content,
                       {QStringLiteral("Change it"), QStringLiteral("soft-cap-change")},
                       {QStringLiteral("Keep it"), QStringLiteral("soft-cap-keep")}, true);
    const int result = co_await showDialog(dialog);
    co_return result == QDialog::Accepted;
}
