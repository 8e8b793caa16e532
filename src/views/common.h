#pragma once

#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The status dot's colours: green when on, red when off.
namespace tone {
inline const QColor good{0x3F, 0xB7, 0x7E};
inline const QColor off{0xD6, 0x45, 0x45};
} // namespace tone

// Sets a label's text only when it differs, so an unchanged poll repaints nothing.
void setTextIfChanged(QLabel* label, const QString& text);
// Tells a screen reader that the widget's text is news: it otherwise reads only what has the
// focus, and the status line, messages and the mode change away from it.
void announce(QWidget* widget);
// Colours a label's text by meaning ("good", "warn" or "error"); the theme holds the colours.
void setTone(QLabel* label, const char* tone);
// Sets a property the theme styles by, restyling the widget and what it holds only when the
// value changes.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);
// Enter presses what Space presses: clicks an enabled button, opens a drop-down. False for any
// other control, whose own handling of Enter stands.
bool pressAsEnter(QWidget* control);
// Enter and Return press a button, or open a drop-down, as Space already does.
void pressOnEnter(QWidget* control);
// Every label shows its text as it is: text from the service or the cloud may hold markup,
// which a label left to guess would read (an <img> in it loads the file it names). A label
// that is to read markup sets Qt::RichText itself.
QLabel* plainText(QLabel* label);
QLabel* plainLabel(const QString& text = {}, QWidget* parent = nullptr);
QLabel* plainLabel(QWidget* parent);
// A button's or menu entry's caption whose "&" is shown as itself rather than as a shortcut mark.
QString literalCaption(QString caption);
// A word-wrapped line in the small type.
QLabel* smallText(const QString& text, const QString& objectName, QWidget* parent);
// A text field under its caption, which names it for a screen reader; both added to `column`.
QLineEdit* labelledField(QVBoxLayout* column, const QString& caption, const QString& text,
                         const QString& objectName);
// A button of one of the theme's kinds ("tonal", "outlined", "text"), pressed by Enter too.
QPushButton* kindButton(const QString& text, const QString& objectName, const char* kind,
                        QWidget* parent);
// Shows or hides only when that changes.
void setShown(QWidget* widget, bool shown);
// Text the mouse selects, made selectable at the first press: a selectable label carries a text
// document of its own, and a card of steps that nobody selects from need not hold one per line.
void selectableOnPress(QLabel* label);

// The width of the readable column the operator screens keep their content in.
constexpr int readableWidth = 820;
// The space after each card of a column of cards.
constexpr int cardGap = 14;

// A widget whose content keeps to the readable column, centred, however wide it gets: its
// layout's side margins grow beyond `side`.
class ReadableColumn : public QWidget {
    Q_OBJECT
public:
    explicit ReadableColumn(int side, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int side_;
};

// A full-window screen's one card, in a column of at most `maxWidth` points centred at the top,
// 24 points from the window's edges; the whole scrolls when taller than the window.
QFrame* centredCard(QWidget* screen, const QString& scrollId, const QString& cardId, int maxWidth);

// A short text inside a rounded outline in the theme's tertiary colour.
class TitleChip : public QLabel {
    Q_OBJECT
public:
    explicit TitleChip(const QString& text, QWidget* parent = nullptr);
};

// A filled 10 × 10 circle: green when on, red when off.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {10, 10}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_ = false;
};

// The card frame of the operator screens: a header row (title, optional chip, optional
// trailing view at the right end) and a body 10 points below it.
class InfoCard : public QFrame {
    Q_OBJECT
public:
    InfoCard(const QString& objectName, const QString& title, QWidget* body,
             QWidget* trailing = nullptr, TitleChip* chip = nullptr, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QLabel* titleLabel() const { return title_; }
    QWidget* body() const { return body_; }
    QWidget* trailing() const { return trailing_; }
    // The body's column, edge to edge, its items `spacing` apart (-1: the style's spacing).
    QVBoxLayout* bodyColumn(int spacing = -1);

private:
    QLabel* title_;
    QWidget* body_;
    QWidget* trailing_;
};

// One button of a dialog: its caption and identifier.
struct DialogButton {
    QString text;
    QString id;
};
// A dialog in the look of the app's dialogs, at least `minimumWidth` wide: a heading, the content
// (scrolling when `scrolls`) and a row for the buttons. A button of the reject role closes it;
// what the others do is the caller's.
struct DialogFrame {
    QDialog* dialog;
    QDialogButtonBox* buttons;
};
DialogFrame dialogFrame(QWidget* parent, const QString& id, const QString& title, QWidget* content,
                        int minimumWidth = 0, bool scrolls = false);
// Adds a button to a dialog's row: filled when emphasised (property emphasised=true), else a
// text button.
QPushButton* addDialogButton(QDialogButtonBox* buttons, const DialogButton& button,
                             QDialogButtonBox::ButtonRole role, bool emphasised);
// A question in the look of the app's dialogs: a heading, the content, then the safe button
// (a text button that rejects) and the action (the emphasised one, property emphasised=true,
// that accepts). With `safeDefault` Enter answers with the safe button and it has the focus;
// otherwise Enter takes the action. `acceptable`, when given, is asked before the action
// closes the dialog, which stays open on a no.
QDialog* questionDialog(QWidget* parent, const QString& id, const QString& title, QWidget* content,
                        const DialogButton& safe, const DialogButton& action, bool safeDefault,
                        std::function<bool()> acceptable = {});

// Opens a dialog window-modally and yields its result when it closes. Tests answer it by
// finding it by its identifier among the top-level widgets.
QCoro::Task<int> showDialog(QPointer<QDialog> dialog);
