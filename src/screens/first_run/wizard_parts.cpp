/*
 * Small builders and helpers that give the wizard's pages the same labels, fields, error lines and
 * button rows. A page starts with pageColumn(), adds its items, and calls addButtonRow() last,
 * since that also adds the stretch that pushes the buttons down.
 */
#include "screens/first_run/wizard_parts.h"

#include "views/common.h"
#include "views/schedule_editor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace wizard {
QLabel* sized(QLabel* label, double scale, QFont::Weight weight) {
    QFont font = label->font();
    // The scale applies to the font the label has now, so a second call compounds: 10 points at
    // 1.5 become 15, then 22.5.
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

QCheckBox* checkBox(const QString& text, const QString& id, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(id);
    return box;
}

QRadioButton* choice(const QString& text, const QString& id, QWidget* parent) {
    // Doubling the ampersand makes Qt draw it: "A&B" is passed as "A&&B" and reads "A&B". The
    // accessible name below takes the undoubled text.
    auto* radio = new QRadioButton(QString(text).replace('&', "&&"), parent);
    radio->setObjectName(id);
    radio->setAccessibleName(text);
    return radio;
}

QLineEdit* field(const QString& label, const QString& id, QVBoxLayout* column, QWidget* parent) {
    auto* caption = plainLabel(label, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(id);
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    column->addWidget(caption);
    column->addSpacing(4);
    column->addWidget(edit);
    return edit;
}

void submitsTo(QLineEdit* field, QPushButton* next) {
    // The button is the connection's context object, so the connection ends with it and the
    // captured pointer is not used afterwards.
    QObject::connect(field, &QLineEdit::returnPressed, next, [next] {
        if (next->isEnabled())
            next->click();
    });
}

QLabel* errorLine(const QString& id, QWidget* parent) {
    QLabel* label = smallText(QString(), id, parent);
    showAsError(label);
    // Hidden explicitly, so showing the page does not bring the empty line up with it.
    label->hide();
    return label;
}

void addButtonRow(QVBoxLayout* column, QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // `left` may be null, as on the terms page; the stretch still holds `right` at the right edge.
    if (left)
        row->addWidget(left);
    row->addStretch(1);
    row->addWidget(right);
    column->addStretch(1);
    column->addLayout(row);
}

QVBoxLayout* pageColumn(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void explain(QWidget* control, const QString& why) {
    // Both texts are written only on a change, so repeated calls with the same reason do nothing;
    // an empty `why` clears them.
    if (control->toolTip() != why)
        control->setToolTip(why);
    if (control->accessibleDescription() != why)
        control->setAccessibleDescription(why);
}
} // namespace wizard
