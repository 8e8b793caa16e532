#pragma once

// The schedule editor's fields: a block's start and end times with their hints, and the roll
// minutes; with the chip and the error line the editor's rows share.

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// Paints a label's text in the error colour (and marks it for the theme).
void showAsError(QLabel* label);
// A line in the small type and the error colour, hidden until there is something to say.
QLabel* errorLine(const QString& text, const QString& id, QWidget* parent);
// A small rounded button: a day to choose or a preset to add.
QPushButton* chip(const QString& text, const QString& id, QWidget* parent);

// A row's error lines, each under the control it is about; the line's room is kept while none
// shows, so the rows below stay under the pointer when one appears.
class NoteStrip : public QWidget {
public:
    explicit NoteStrip(QWidget* parent);
    QLabel* note(const QString& text, QWidget* anchor);
    void setNoteShown(QLabel* line, bool shown);
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Note {
        QLabel* line;
        QWidget* anchor;
    };
    void _place();
    QList<Note> notes_;
};

// One start or end time: typed freely, passed on as soon as it reads as a time, rewritten as
// a clock text when left while it reads. What does not read stays as typed, with its hint, and
// the block gets back the time it had before this edit, not whatever the last key made of it.
class TimeField : public QLineEdit {
public:
    // onTime gets the block's time after each edit.
    TimeField(NoteStrip* notes, std::function<void(const QString&)> onTime, QWidget* parent);

    void setId(const QString& id);
    // What was typed, while it does not read as a time.
    std::optional<QString> invalidText() const;
    // The block's time as the host shows it now. Only a reset replaces what the operator
    // typed, and even then not in a focused field that already reads as that time.
    void showValue(const QString& value, bool reset);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _tidy();
    void _settle();
    void _setInvalid(bool invalid);

    NoteStrip* notes_;
    std::function<void(const QString&)> onTime_;
    QLabel* error_;
    QString value_;
    QString kept_;
    bool invalid_ = false;
};

// "Minutes early" or "Minutes after": a whole number from 0 to `most`, or the text as typed with
// a line saying what it takes while the schedule keeps the minutes it had before the edit.
class MinuteField : public QWidget {
public:
    // onMinutes gets the schedule's minutes after each edit.
    MinuteField(const QString& caption, const QString& id, int most,
                std::function<void(int)> onMinutes, QWidget* parent);

    const QString& caption() const { return caption_; }
    QLineEdit* input() const { return input_; }
    bool invalid() const;
    std::optional<int> minutes() const;
    // Another schedule's value, unless the field being typed in already says it.
    void reset(int value);

private:
    void _showInvalid(bool invalid);

    QString caption_;
    int most_;
    QLineEdit* input_;
    QLabel* error_;
    int kept_ = 0;
};
