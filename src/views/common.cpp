#include "views/common.h"

#include "views/elided_label.h"
#include "views/steady_scroll.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {
class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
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
    button->setAutoDefault(false);
    pressOnEnter(button);
    return button;
}

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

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
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    // Rules may style what the widget holds by the widget's property.
    QList<QWidget*> restyled{widget};
    restyled += widget->findChildren<QWidget*>();
    for (QWidget* each : restyled) {
        each->style()->unpolish(each);
        each->style()->polish(each);
    }
}

namespace {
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
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

ReadableColumn::ReadableColumn(int side, QWidget* parent) : QWidget(parent), side_(side) {}

void ReadableColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (QLayout* layout = this->layout()) {
        const QMargins now = layout->contentsMargins();
        // Content that cannot narrow to the column (its smallest width less the margins it has
        // now) takes the room from the margins: margins set from the width alone would make the
        // page wider than it is, which widens it again on the next resize.
        const int content = layout->minimumSize().width() - now.left() - now.right();
        const int side = std::max(side_, (width() - std::max(readableWidth, content)) / 2);
        if (now.left() != side || now.right() != side)
            layout->setContentsMargins(side, now.top(), side, now.bottom());
    }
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
    centre->addWidget(card, 1000, Qt::AlignTop);
    centre->addStretch(1);
    scroll->setWidget(content);
    return card;
}

TitleChip::TitleChip(const QString& text, QWidget* parent) : QLabel(text, parent) {
    plainText(this);
    setProperty("chip", true);
    setProperty("role", "small");
    setContentsMargins(6, 2, 6, 2);
    QFont medium = font();
    medium.setWeight(QFont::Medium);
    setFont(medium);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(10, 10);
}

void StatusDot::setOn(bool on) {
    if (on_ == on)
        return;
    on_ = on;
    update();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on_ ? tone::good : tone::off);
    painter.drawEllipse(rect());
}

InfoCard::InfoCard(const QString& objectName, const QString& title, QWidget* body,
                   QWidget* trailing, TitleChip* chip, QWidget* parent)
    : QFrame(parent), title_(plainLabel(title, this)), body_(body), trailing_(trailing) {
    setObjectName(objectName);
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_->setProperty("role", "title-medium");
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    header->addWidget(title_);
    if (chip)
        header->addWidget(chip);
    header->addStretch(1);
    if (trailing)
        header->addWidget(trailing);
    column->addLayout(header);
    if (body)
        column->addWidget(body);
}

QVBoxLayout* InfoCard::bodyColumn(int spacing) {
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

void InfoCard::setTitle(const QString& title) {
    setTextIfChanged(title_, title);
}

DialogFrame dialogFrame(QWidget* parent, const QString& id, const QString& title, QWidget* content,
                        int minimumWidth, bool scrolls) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(id);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(minimumWidth);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* heading = plainLabel(title, dialog);
    wrapWithin(heading); // titles may hold names people typed
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);
    if (scrolls) {
        auto* scroll = new QScrollArea(dialog);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setAccessibleName(title);
        // The page is as tall as the content is at the page's width, the rest of the height
        // left below it. Its smallest height, worked out at the narrowest width, would ask for a
        // scroll bar where none is needed: that height is left to the width.
        auto* page = new QWidget;
        auto* pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        pageColumn->addWidget(content);
        pageColumn->addStretch(1);
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        scroll->setWidget(page);
        column->addWidget(scroll, 1);
    } else {
        content->setParent(dialog);
        column->addWidget(content);
    }
    auto* buttons = new QDialogButtonBox(dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return {dialog, buttons};
}

QPushButton* addDialogButton(QDialogButtonBox* buttons, const DialogButton& button,
                             QDialogButtonBox::ButtonRole role, bool emphasised) {
    QPushButton* added = buttons->addButton(button.text, role);
    added->setObjectName(button.id);
    // The box lays its buttons out, and so styles them, as they are added: restyled here.
    if (emphasised)
        setStyleProperty(added, "emphasised", true);
    else
        setStyleProperty(added, "kind", QStringLiteral("text"));
    return added;
}

QDialog* questionDialog(QWidget* parent, const QString& id, const QString& title, QWidget* content,
                        const DialogButton& safe, const DialogButton& action, bool safeDefault,
                        std::function<bool()> acceptable) {
    const auto [dialog, buttons] = dialogFrame(parent, id, title, content);
    QPushButton* safeButton = addDialogButton(buttons, safe, QDialogButtonBox::RejectRole, false);
    QPushButton* go = addDialogButton(buttons, action, QDialogButtonBox::AcceptRole, true);
    (safeDefault ? safeButton : go)->setDefault(true);
    if (safeDefault)
        safeButton->setFocus();
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog,
                     [dialog = dialog, acceptable = std::move(acceptable)] {
                         if (!acceptable || acceptable())
                             dialog->accept();
                     });
    return dialog;
}

namespace {
// Resumes when the dialog finishes, or is destroyed unanswered (its window went away), so the
// waiting coroutine always ends.
struct DialogAnswer {
    QPointer<QDialog> dialog;
    bool* gone; // set when the dialog was destroyed unanswered
    int result = QDialog::Rejected;
    std::coroutine_handle<> waiter{};
    QMetaObject::Connection finished{}, destroyed{};

    bool await_ready() const noexcept { return !dialog; }
    void await_suspend(std::coroutine_handle<> handle) {
        waiter = handle;
        finished = QObject::connect(dialog, &QDialog::finished, [this](int r) {
            result = r;
            resume();
        });
        // Resumed from the event loop: the dialog's owners may be mid-destruction right now.
        destroyed = QObject::connect(dialog, &QObject::destroyed, [this] {
            *gone = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this] { resume(); }, Qt::QueuedConnection);
        });
    }
    int await_resume() const noexcept { return result; }
    void resume() {
        QObject::disconnect(finished);
        QObject::disconnect(destroyed);
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
};
} // namespace

QCoro::Task<int> showDialog(QPointer<QDialog> dialog) {
    if (!dialog)
        co_return QDialog::Rejected;
    dialog->open();
    bool gone = false;
    DialogAnswer answer{dialog, &gone};
    const int result = co_await answer;
    if (!gone)
        dialog->deleteLater();
    co_return result;
}

bool pressAsEnter(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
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
