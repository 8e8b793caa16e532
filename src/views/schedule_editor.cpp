#include "views/schedule_editor.h"

#include "views/common.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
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

// Children laid out left to right, wrapping onto further lines when the width runs out.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~FlowLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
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
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += lineHeight + spacing_;
                lineHeight = 0;
            }
            if (place)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + spacing_;
            lineHeight = std::max(lineHeight, hint.height());
        }
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem*> items_;
    int spacing_;
};

enum class Glyph { add, close };

// A plain line icon in the widget's text colour.
QIcon glyphIcon(Glyph glyph, const QWidget* widget) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(widget->palette().color(QPalette::ButtonText), 3, Qt::SolidLine, Qt::RoundCap));
    if (glyph == Glyph::add) {
        painter.drawLine(16, 6, 16, 26);
        painter.drawLine(6, 16, 26, 16);
    } else {
        painter.drawLine(9, 9, 23, 23);
        painter.drawLine(23, 9, 9, 23);
    }
    return QIcon(pixmap);
}

QPushButton* textButton(const QString& text, const QString& id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setProperty("kind", "text");
    button->setFlat(true);
    return button;
}

QPushButton* addChip(const QString& text, const QString& id, QWidget* parent) {
    auto* chip = new QPushButton(text, parent);
    chip->setObjectName(id);
    chip->setProperty("chip", true);
    chip->setIcon(glyphIcon(Glyph::add, chip));
    return chip;
}

QLabel* smallLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

} // namespace

void showAsError(QLabel* label) {
    setTone(label, "error");
}

namespace {

// One start or end time: typed freely, passed on as soon as it reads as a time, rewritten as
// a clock text when left, and put back by the host when it shows another value unfocused.
class TimeField : public QWidget {
public:
    TimeField(const QString& id, std::function<void(const QString&)> onTime, QWidget* parent)
        : QWidget(parent), onTime_(std::move(onTime)), input_(new QLineEdit(this)),
          error_(smallLabel(timeHint, this)) {
        input_->setObjectName(id);
        input_->setPlaceholderText(QStringLiteral("9:30 AM"));
        input_->setInputMethodHints(Qt::ImhTime | Qt::ImhPreferNumbers);
        input_->setFixedWidth(input_->fontMetrics().horizontalAdvance(QStringLiteral("12:30 PM")) +
                              24);
        input_->installEventFilter(this);
        error_->setObjectName(id + QStringLiteral("-error"));
        showAsError(error_);
        error_->hide();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(input_);
        column->addWidget(error_);
        connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
            const std::optional<QString> time = parseTypedTime(text);
            _setError(!time);
            if (time)
                onTime_(*time);
        });
    }

    QLineEdit* input() const { return input_; }

    // The block's time as the host shows it now.
    void showValue(const QString& value) {
        const bool first = !value_;
        value_ = value;
        if (first) {
            input_->setText(clockLabel(value));
        } else if (!_focused() && parseTypedTime(input_->text()) != value) {
            input_->setText(clockLabel(value));
            _setError(false);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == input_ && event->type() == QEvent::FocusOut && !invalid_ && value_)
            input_->setText(clockLabel(*value_));
        return QWidget::eventFilter(watched, event);
    }

private:
    // Also true while the window is in the background with the field as its focus.
    bool _focused() const {
        return input_->hasFocus() || input_->window()->focusWidget() == input_;
    }
    void _setError(bool invalid) {
        invalid_ = invalid;
        setShown(error_, invalid);
        input_->setProperty("error", invalid);
    }

    std::function<void(const QString&)> onTime_;
    std::optional<QString> value_;
    bool invalid_ = false;
    QLineEdit* input_;
    QLabel* error_;
};

} // namespace

// One block: day chips, start and end, its kind and a remove button, in one wrapping line.
class ScheduleRow : public QWidget {
public:
    using Edit = std::function<void(const std::function<void(ScheduleBlock&)>&)>;

    ScheduleRow(int index, Edit edit, std::function<void()> remove, QWidget* parent)
        : QWidget(parent), edit_(std::move(edit)) {
        const QString id = QStringLiteral("sched-row-%1").arg(index);
        setObjectName(id);
        auto* line = new FlowLayout(this, 6);
        for (const QString& code : dayCodes()) {
            auto* chip = new QPushButton(dayName(code), this);
            chip->setObjectName(id + QLatin1Char('-') + code);
            chip->setProperty("chip", true);
            chip->setCheckable(true);
            connect(chip, &QPushButton::clicked, this, [this, chip, code] {
                chip->setChecked(true); // a second click keeps the day chosen
                edit_([&](ScheduleBlock& block) { block.day = code; });
            });
            days_.append(chip);
            line->addWidget(chip);
        }
        start_ = new TimeField(
            id + QStringLiteral("-start"),
            [this](const QString& time) {
                edit_([&](ScheduleBlock& block) { block.start = time; });
            },
            this);
        end_ = new TimeField(
            id + QStringLiteral("-end"),
            [this](const QString& time) { edit_([&](ScheduleBlock& block) { block.end = time; }); },
            this);
        line->addWidget(start_);
        // Level with the fields rather than with their error lines below.
        auto* to = new QLabel(QStringLiteral("to"), this);
        to->setFixedHeight(start_->input()->sizeHint().height());
        line->addWidget(to);
        line->addWidget(end_);
        kind_ = new QComboBox(this);
        kind_->setObjectName(id + QStringLiteral("-type"));
        connect(kind_, &QComboBox::activated, this, [this](int chosen) {
            const QString label = kind_->itemText(chosen);
            edit_([&](ScheduleBlock& block) { block.label = label; });
        });
        line->addWidget(kind_);
        auto* removeButton = new QToolButton(this);
        removeButton->setObjectName(QStringLiteral("sched-remove-%1").arg(index));
        removeButton->setToolTip(QStringLiteral("Remove this time"));
        removeButton->setIcon(glyphIcon(Glyph::close, removeButton));
        removeButton->setAutoRaise(true);
        connect(removeButton, &QToolButton::clicked, this, std::move(remove));
        line->addWidget(removeButton);
    }

    void showBlock(const ScheduleBlock& block) {
        for (int i = 0; i < days_.size(); ++i)
            days_[i]->setChecked(dayCodes().at(i) == block.day);
        start_->showValue(block.start);
        end_->showValue(block.end);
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
    }

private:
    Edit edit_;
    QList<QPushButton*> days_;
    TimeField* start_;
    TimeField* end_;
    QComboBox* kind_;
};

ScheduleEditor::ScheduleEditor(std::shared_ptr<ServiceSchedule> schedule,
                               std::function<void()> onChanged, const QString& tz, QWidget* parent)
    : QWidget(parent), schedule_(std::move(schedule)), onChanged_(std::move(onChanged)), tz_(tz) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    auto* sunday = addChip(QStringLiteral("Sunday morning"), "sched-preset-sunday", this);
    auto* midweek = addChip(QStringLiteral("Midweek rehearsal"), "sched-preset-midweek", this);
    connect(sunday, &QPushButton::clicked, this, [this] { _add(sundayMorning()); });
    connect(midweek, &QPushButton::clicked, this, [this] { _add(midweekRehearsal()); });
    presets->addWidget(sunday);
    presets->addWidget(midweek);
    presets->addStretch(1);
    column->addLayout(presets);

    auto* list = new QWidget(this);
    list->setObjectName("sched-list");
    list_ = new QVBoxLayout(list);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    empty_ = new QLabel(QStringLiteral("No times yet — add one above or below."), list);
    empty_->setObjectName("sched-empty");
    list_->addWidget(empty_);
    column->addWidget(list);

    add_ = textButton(QStringLiteral("Add a time"), "sched-add", this);
    add_->setIcon(glyphIcon(Glyph::add, add_));
    connect(add_, &QPushButton::clicked, this, [this] { _add(ScheduleBlock()); });
    rolls_ = textButton(QString(), "sched-rolls", this);
    auto* actions = new QVBoxLayout;
    actions->setSpacing(2);
    actions->addWidget(add_, 0, Qt::AlignLeft);
    actions->addWidget(rolls_, 0, Qt::AlignLeft);
    column->addLayout(actions);

    minutes_ = new QWidget(this);
    auto* fields = new QHBoxLayout(minutes_);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    auto minuteField = [&](const QString& caption, const QString& id,
                           int ServiceSchedule::*member) {
        auto* field = new QLineEdit(minutes_);
        field->setObjectName(id);
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        auto* label = new QLabel(caption, minutes_);
        label->setBuddy(field);
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(label);
        box->addWidget(field);
        fields->addLayout(box, 1);
        connect(field, &QLineEdit::textEdited, this,
                [this, field, member] { _typedMinutes(field, member); });
        return field;
    };
    preRoll_ = minuteField(QStringLiteral("Minutes early"), "sched-pre-roll",
                           &ServiceSchedule::preRollMin);
    postRoll_ = minuteField(QStringLiteral("Minutes after"), "sched-post-roll",
                            &ServiceSchedule::postRollMin);
    minutes_->hide();
    column->addWidget(minutes_);
    connect(rolls_, &QPushButton::clicked, this,
            [this] { setShown(minutes_, minutes_->isHidden()); });

    footnote_ = smallLabel(QString(), this);
    footnote_->setObjectName("sched-footnote");
    footnote_->setWordWrap(true);
    column->addWidget(footnote_);

    _resetMinutes();
    _sync();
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
    if (another)
        _resetMinutes();
    _sync();
}

void ScheduleEditor::_add(const ScheduleBlock& block) {
    if (schedule_->blocks.size() >= maxBlocks)
        return;
    schedule_->blocks.append(block);
    _changed();
}

void ScheduleEditor::_edit(int index, const std::function<void(ScheduleBlock&)>& change) {
    if (index >= schedule_->blocks.size())
        return;
    ScheduleBlock& block = schedule_->blocks[index];
    const ScheduleBlock before = block;
    change(block);
    if (block == before)
        return;
    _changed();
}

void ScheduleEditor::_remove(int index) {
    if (index >= schedule_->blocks.size())
        return;
    schedule_->blocks.removeAt(index);
    _changed();
}

void ScheduleEditor::_typedMinutes(QLineEdit* field, int ServiceSchedule::*member) {
    bool whole = false;
    const int minutes = field->text().trimmed().toInt(&whole);
    if (!whole || minutes < 0 || minutes > 240)
        return;
    (*schedule_).*member = minutes;
    _changed();
}

void ScheduleEditor::_resetMinutes() {
    preRoll_->setText(QString::number(schedule_->preRollMin));
    postRoll_->setText(QString::number(schedule_->postRollMin));
}

void ScheduleEditor::_changed() {
    _sync();
    if (onChanged_)
        onChanged_();
}

void ScheduleEditor::_sync() {
    const QList<ScheduleBlock>& blocks = schedule_->blocks;
    while (rows_.size() < blocks.size()) {
        const int index = int(rows_.size());
        auto* row = new ScheduleRow(
            index,
            [this, index](const std::function<void(ScheduleBlock&)>& change) {
                _edit(index, change);
            },
            [this, index] { _remove(index); }, list_->parentWidget());
        rows_.append(row);
        list_->addWidget(row);
        row->show();
    }
    while (rows_.size() > blocks.size()) {
        // The row may be the one whose remove button is being handled right now.
        ScheduleRow* row = rows_.takeLast();
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    for (int i = 0; i < blocks.size(); ++i)
        rows_[i]->showBlock(blocks[i]);
    setShown(empty_, blocks.isEmpty());
    add_->setEnabled(blocks.size() < maxBlocks);
    const QString rolls = QStringLiteral("Start %1 min early · keep going %2 min after")
                              .arg(schedule_->preRollMin)
                              .arg(schedule_->postRollMin);
    if (rolls_->text() != rolls)
        rolls_->setText(rolls);
    setTextIfChanged(footnote_,
                     QStringLiteral("Times are in this computer’s time zone (%1).").arg(tz_));
}

QCoro::Task<bool> confirmLongBlocks(QPointer<QWidget> context, ServiceSchedule schedule) {
    const QList<LongBlock> found = longBlocks(schedule);
    if (found.isEmpty())
        co_return true;
    if (!context)
        co_return false;
    const QString title =
        found.size() == 1 ? QStringLiteral("A long time") : QStringLiteral("Long times");
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName("soft-cap-dialog");
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setSpacing(10);
    auto* heading = new QLabel(title, dialog);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    heading->setFont(headingFont);
    column->addWidget(heading);
    for (const LongBlock& each : found) {
        const QString text =
            found.size() == 1
                ? each.warning
                : QStringLiteral("%1 %2: %3")
                      .arg(dayName(each.block.day), clockLabel(each.block.start), each.warning);
        auto* line = new QLabel(text, dialog);
        line->setObjectName("soft-cap-text");
        line->setWordWrap(true);
        column->addWidget(line);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* change = textButton(QStringLiteral("Change it"), "soft-cap-change", dialog);
    auto* keep = new QPushButton(QStringLiteral("Keep it"), dialog);
    keep->setObjectName("soft-cap-keep");
    keep->setDefault(true);
    QObject::connect(change, &QPushButton::clicked, dialog.data(), &QDialog::reject);
    QObject::connect(keep, &QPushButton::clicked, dialog.data(), &QDialog::accept);
    buttons->addWidget(change);
    buttons->addWidget(keep);
    column->addLayout(buttons);
    const int result = co_await showDialog(dialog);
    co_return result == QDialog::Accepted;
}
