/*
 * Small helpers that build and update the widgets of the readiness views and dialogs alike. The
 * setters compare before they write, so a repeated poll with the same content leaves the widgets
 * untouched.
 */
#include "views/readiness_parts.h"

#include "views/common.h"
#include "views/elided_label.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace readinessParts {
void paintPanel(QFrame* panel, const char* kind) {
    panel->setProperty("panel", kind);
}

QFont titleFont(QFont font) {
    // Needs a font sized in points, as pointSizeF is -1 for one sized in pixels; 10 points become
    // 11.5.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setWeight(QFont::DemiBold);
    return font;
}

QLabel* wrapping(QWidget* parent) {
    auto* label = plainLabel(parent); // texts come from the service
    wrapWithin(label);
    return label;
}

void setNameIfChanged(QObject* object, const QString& name) {
    if (object->objectName() != name)
        object->setObjectName(name);
}

void setCaptionIfChanged(QAbstractButton* button, const QString& caption) {
    // The button holds the converted caption, so that form is compared; the raw one would differ
    // on every call wherever the conversion changes something.
    const QString literal = literalCaption(caption);
    if (button->text() != literal)
        button->setText(literal);
}

QVBoxLayout* dialogColumn(QDialog* dialog, const QString& title) {
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(360); // as wide as the app's other questions
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto* heading = plainLabel(title, dialog);
    heading->setFont(titleFont(heading->font()));
    column->addWidget(heading);
    return column;
}

QPushButton* button(const QString& id, const QString& caption, QWidget* parent) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(id);
    // Push buttons in a dialog are auto-default otherwise, and Enter could press one that the
    // dialog did not choose with setDefault.
    made->setAutoDefault(false);
    return made;
}

QPushButton* safeButton(const QString& id, const QString& caption, QWidget* parent) {
    QPushButton* made = button(id, caption, parent);
    made->setProperty("kind", "text");
    return made;
}

// True only for a non-empty link that the check refuses. Without a check the answer is false, and
// opens is tested first because calling it empty would throw.
bool showsStepsInstead(const LinkCheck& opens, const ReadinessReason& reason) {
    const std::optional<QString> link = reason.fix().url();
    return opens && link && !link->isEmpty() && !opens(*link);
}
} // namespace readinessParts
