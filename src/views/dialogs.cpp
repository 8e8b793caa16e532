#include "views/dialogs.h"

#include "views/common.h"
#include "views/elided_label.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <coroutine>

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
