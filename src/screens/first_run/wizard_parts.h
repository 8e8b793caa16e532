#pragma once

#include <QFont>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

// The pieces the setup wizard's pages are made of.
namespace wizard {
// The label in its own size (`scale` of the body text) and weight.
QLabel* sized(QLabel* label, double scale, QFont::Weight weight);
QCheckBox* checkBox(const QString& text, const QString& id, QWidget* parent);
// A choice of the page's one group; "&" in its text is shown, not taken as a shortcut.
QRadioButton* choice(const QString& text, const QString& id, QWidget* parent);
// A labelled text field; the field's own name is the label's.
QLineEdit* field(const QString& label, const QString& id, QVBoxLayout* column, QWidget* parent);
// Enter in the field presses the page's Next, when it may be pressed.
void submitsTo(QLineEdit* field, QPushButton* next);
// A line in the error colour, hidden until there is something to say.
QLabel* errorLine(const QString& id, QWidget* parent);
// The page's buttons, at its foot: a page holding more height than it needs keeps the room
// above them.
void addButtonRow(QVBoxLayout* column, QWidget* left, QWidget* right);
// The page's column, edge to edge, its items spaced by hand.
QVBoxLayout* pageColumn(QWidget* page);
// A reason shown on a disabled button, and read with it.
void explain(QWidget* control, const QString& why);
} // namespace wizard
