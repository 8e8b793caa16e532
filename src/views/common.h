#pragma once

#include <QFrame>
#include <QLabel>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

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

// A full-window screen's one card, in a column of at most `maxWidth` points centred at the top,
// 24 points from the window's edges; the whole scrolls when taller than the window.
QFrame* centredCard(QWidget* screen, const QString& scrollId, const QString& cardId, int maxWidth);
