/*
 * Small helpers that build labels, fields, buttons and a scrolling card, and that change a
 * widget's text, look or visibility. Some work through event filters: these are children of the
 * control they watch, so they are destroyed with it and nobody keeps a pointer to them. The
 * setters compare with the current state before they act, so callers may run them on each poll.
 * Styling goes through dynamic properties, which the theme's rules match.
 */
#include "views/common.h"

#include "views/elided_label.h"
#include "views/steady_scroll.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    // A true result ends the key press here, so it reaches neither the control nor the dialog
    // around it. Other keys, and controls that pressAsEnter does not handle, go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        return pressAsEnter(qobject_cast<QWidget*>(watched));
    }
};
} // namespace

void pressOnEnter(QWidget* control) {
    control->installEventFilter(new EnterPresses(control));
}

QLabel* plainText(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    return plainText(new QLabel(text, parent));
}

QLabel* plainLabel(QWidget* parent) {
    return plainText(new QLabel(parent));
}

QString literalCaption(QString caption) {
    // Qt draws "&&" as one "&": "Sound & Light" is passed on as "Sound && Light" and reads as it
    // was typed.
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QLabel* smallText(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    label->setObjectName(objectName);
    label->setProperty("role", "small");
    label->setWordWrap(true);
    return label;
}

QLineEdit* labelledField(QVBoxLayout* column, const QString& caption, const QString& text,
                         const QString& objectName) {
    auto* label = plainLabel(caption);
    column->addWidget(label);
    auto* field = new QLineEdit(text);
    field->setObjectName(objectName);
    label->setBuddy(field);
    column->addWidget(field);
    return field;
}

QPushButton* kindButton(const QString& text, const QString& objectName, const char* kind,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setProperty("kind", kind);
    // In a dialog a push button is auto-default unless told otherwise, and Enter pressed in a text
    // field could then click it.
    button->setAutoDefault(false);
    pressOnEnter(button);
    return button;
}

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

// The name change goes first, so a reader that keeps names has the new text by the time the alert
// arrives.
void announce(QWidget* widget) {
    QAccessibleEvent named(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void setTone(QLabel* label, const char* tone) {
    setStyleProperty(label, "tone", QString::fromLatin1(tone));
}

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value) {
    // A property never set reads as an invalid variant, so the first real value passes this check
    // and is styled.
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    // Rules may style what the widget holds by the widget's property.
    QList<QWidget*> restyled{widget};
    // Style sheet rules that select by property are matched when a widget is polished, so setting
    // the property alone would leave the old look. The search is recursive and reaches nested
    // children too.
    restyled += widget->findChildren<QWidget*>();
    for (QWidget* each : restyled) {
        each->style()->unpolish(each);
        each->style()->polish(each);
    }
}

namespace {
// Serves one press and then removes itself. The cast to QLabel holds because selectableOnPress,
// which takes a QLabel, is the one place that installs it.
class SelectOnPress : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            static_cast<QLabel*>(watched)->setTextInteractionFlags(Qt::TextSelectableByMouse);
            deleteLater(); // the press goes on to the label, which now selects
        }
        return false;
    }
};
} // namespace

void selectableOnPress(QLabel* label) {
    label->setCursor(Qt::IBeamCursor);
    label->installEventFilter(new SelectOnPress(label));
}

void setShown(QWidget* widget, bool shown) {
    // isHidden() tells the widget's own state, while isVisible() is also false for a shown widget
    // whose window is hidden, and would make this act again on each call.
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

QFrame* centredCard(QWidget* screen, const QString& scrollId, const QString& cardId, int maxWidth) {
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new SteadyScroll(screen);
    scroll->setObjectName(scrollId);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls; they scroll into view
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);
    auto* card = new QFrame(content);
    card->setObjectName(cardId);
    card->setProperty("card", true);
    card->setMaximumWidth(maxWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The stretch of 1000 against 1 on either side gives the card nearly all the width until it
    // meets its maximum; the sides share the rest. With 952 points of room and a maximum of 560,
    // each side gets 196.
    centre->addWidget(card, 1000, Qt::AlignTop);
    centre->addStretch(1);
    // Set last, once the content has its layout: a scroll area does not show a widget whose layout
    // is added afterwards. The scroll area owns the content from here on.
    scroll->setWidget(content);
    return card;
}

bool pressAsEnter(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // A disabled button still counts as handled: Enter does nothing there, rather than passing
        // on to a dialog's default button.
        if (button->isEnabled())
            button->click();
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->showPopup();
        return true;
    }
    return false;
}
