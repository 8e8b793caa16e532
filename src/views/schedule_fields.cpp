/*
 * Text fields that pass a value on at every edit yet leave the typed text alone, with the error
 * lines they use. An edit that reads goes to the callback as the new value; otherwise the field is
 * marked and the callback gets the value kept from before. In TimeField, value_ follows what the
 * host shows while kept_ moves only when the field settles, and its hint sits in a NoteStrip it is
 * given. MinuteField has its own error line, whose hidden state is also its record of being valid.
 */
#include "views/schedule_fields.h"

#include "views/common.h"
#include "worker/schedule.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString timeHint = QStringLiteral("e.g. 9:30 AM");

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
    // setText moves the cursor and clears the undo history, so an equal text is left alone.
    if (field->text() != text)
        field->setText(text);
}

} // namespace

void showAsError(QLabel* label) {
    setTone(label, "error");
}

QLabel* errorLine(const QString& text, const QString& id, QWidget* parent) {
    QLabel* line = plainLabel(text, parent);
    line->setProperty("role", "small");
    line->setObjectName(id);
    showAsError(line);
    line->hide();
    return line;
}

QPushButton* chip(const QString& text, const QString& id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setProperty("chip", true);
    pressOnEnter(button);
    return button;
}

NoteStrip::NoteStrip(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    holdPlace(this);
    hide();
}

// The strip keeps plain pointers to the line and the anchor, and _place uses them on every move or
// resize, so an anchor must stay alive as long as the strip is in use.
QLabel* NoteStrip::note(const QString& text, QWidget* anchor) {
    QLabel* line = errorLine(text, QString(), this);
    notes_.append({line, anchor});
    anchor->installEventFilter(this);
    if (QWidget* holder = anchor->parentWidget()) // it moves with what holds it
        holder->installEventFilter(this);
    return line;
}

void NoteStrip::setNoteShown(QLabel* line, bool shown) {
    setShown(line, shown);
    // isVisible would be false for every note while the strip itself is hidden, and the strip
    // could then never appear; isHidden looks at the note alone.
    const bool any = std::any_of(notes_.begin(), notes_.end(),
                                 [](const Note& note) { return !note.line->isHidden(); });
    setShown(this, any);
    _place();
}

QSize NoteStrip::sizeHint() const {
    // Counts hidden notes too, so the height does not depend on which one shows. The width of 0
    // leaves the row's width to the controls.
    int height = 0;
    for (const Note& note : notes_)
        height = std::max(height, note.line->sizeHint().height());
    return {0, height};
}

bool NoteStrip::eventFilter(QObject* watched, QEvent* event) {
    // Only listens: the event still reaches the widget it was sent to.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        _place();
    return QWidget::eventFilter(watched, event);
}

void NoteStrip::resizeEvent(QResizeEvent*) {
    _place();
}

void NoteStrip::_place() {
    // Strip and anchor may have different parents, so both are measured in the window. With the
    // strip at x 20 and the anchor at 140, the note goes to 120.
    const int origin = mapTo(window(), QPoint()).x();
    for (const Note& note : notes_) {
        note.line->move(note.anchor->mapTo(window(), QPoint()).x() - origin, 0);
        note.line->resize(note.line->sizeHint());
    }
}

TimeField::TimeField(NoteStrip* notes, std::function<void(const QString&)> onTime, QWidget* parent)
    : QLineEdit(parent), notes_(notes), onTime_(std::move(onTime)),
      error_(notes->note(timeHint, this)) {
    setPlaceholderText(QStringLiteral("9:30 AM"));
    setInputMethodHints(Qt::ImhTime | Qt::ImhPreferNumbers);
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("12:30 PM")) + 24);
    // textEdited comes from the user's edits and not from setText, so showing a value is never
    // taken for an edit.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<QString> time = parseTypedTime(text);
        // Marked before the callback, because the host may ask for invalidText or call showValue
        // from within it.
        _setInvalid(!time);
        // With 09:00 in kept_, text that stops reading puts 09:00 back, even if an earlier
        // keystroke had already given the block another time.
        onTime_(time.value_or(kept_));
    });
}

void TimeField::setId(const QString& id) {
    setObjectName(id);
    error_->setObjectName(id + QStringLiteral("-error"));
}

std::optional<QString> TimeField::invalidText() const {
    return invalid_ ? std::optional(text()) : std::nullopt;
}

void TimeField::showValue(const QString& value, bool reset) {
    // Stored even when the text is left alone, so that a later _settle shows the latest time.
    value_ = value;
    if (reset ? focused(this) && parseTypedTime(text()) == value : focused(this) || invalid_)
        return;
    _settle();
}

void TimeField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window or a menu coming up is not leaving the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        _tidy();
}

void TimeField::keyPressEvent(QKeyEvent* event) {
    // Tidied before the base class handles the key, so whatever its signals trigger finds the
    // clock text.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        _tidy();
    QLineEdit::keyPressEvent(event);
}

void TimeField::_tidy() {
    // Text that does not read is left for the user to correct.
    if (!invalid_)
        _settle();
}

// Shows the block's time as a clock text; an edit that does not read goes back to it.
void TimeField::_settle() {
    // From here on this is the time that an unreadable edit falls back to.
    kept_ = value_;
    setTextIfDiffers(this, clockLabel(value_));
    _setInvalid(false);
}

void TimeField::_setInvalid(bool invalid) {
    if (invalid_ == invalid)
        return;
    invalid_ = invalid;
    setStyleProperty(this, "error", invalid);
    notes_->setNoteShown(error_, invalid);
}

MinuteField::MinuteField(const QString& caption, const QString& id, int most,
                         std::function<void(int)> onMinutes, QWidget* parent)
    : QWidget(parent), caption_(caption), most_(most), input_(new QLineEdit(this)),
      error_(errorLine(QStringLiteral("Enter 0 to %1 minutes").arg(most),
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
    // The hint's width is kept from the start, so the field beside does not move; measured in
    // the small type, which the theme gives it when polished.
    error_->ensurePolished();
    setMinimumWidth(std::max(label->sizeHint().width(), error_->sizeHint().width()));
    connect(input_, &QLineEdit::textEdited, this, [this, onMinutes = std::move(onMinutes)] {
        const std::optional<int> typed = minutes();
        _showInvalid(!typed);
        // With 15 in kept_ and a limit of 240, typing 300 passes on 3, then 30, and then 15 again,
        // since 300 is out of range.
        onMinutes(typed.value_or(kept_));
    });
    // kept_ moves only when editing ends, not at each key, and a number that does not read leaves
    // it as it was.
    connect(input_, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<int> typed = minutes())
            kept_ = *typed;
    });
}

bool MinuteField::invalid() const {
    // isHidden holds the answer even while the whole field is folded away.
    return !error_->isHidden();
}

std::optional<int> MinuteField::minutes() const {
    bool whole = false;
    // toInt fails on empty text, fractions and numbers too large for an int; 0 and most_
    // themselves are accepted.
    const int value = input_->text().trimmed().toInt(&whole);
    if (!whole || value < 0 || value > most_)
        return std::nullopt;
    return value;
}

void MinuteField::reset(int value) {
    // Set before the early return, so an edit under way falls back to the new value too.
    kept_ = value;
    if (focused(input_) && minutes() == value)
        return;
    setTextIfDiffers(input_, QString::number(value));
    _showInvalid(false);
}

void MinuteField::_showInvalid(bool invalid) {
    setStyleProperty(input_, "error", invalid);
    setShown(error_, invalid);
}
