/*
 * Builds a small form, shows it as a question dialog and waits for the answer. The fields are
 * copied into a local value by the confirm callback, and that value is returned only if the dialog
 * was accepted.
 */
#include "views/new_connection_dialog.h"

#include "views/common.h"
#include "views/dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

QCoro::Task<std::optional<NewConnection>> askNewConnection(QWidget* parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLineEdit* name =
        labelledField(column, QStringLiteral("Name (which AI?) — Claude, ChatGPT, Cursor…"),
                      QStringLiteral("Claude"), "new-connection-name");
    column->addSpacing(8);
    auto* writes = new QCheckBox(QStringLiteral("Allow writes"));
    writes->setObjectName("new-connection-apply");
    column->addWidget(writes);
    column->addWidget(smallText("Changes still need you to switch to Control Mode here each time.",
                                "new-connection-apply-hint", content));
    // Read as the dialog accepts: once it closes, its fields are on their way out.
    NewConnection entered;
    // The callback writes to entered by reference, which holds because the local lives in the
    // coroutine's frame while it waits below. An empty name is let through, so the caller has to
    // deal with it.
    QDialog* dialog = questionDialog(
        parent, "new-connection-dialog", "Add an AI", content,
        {QStringLiteral("Cancel"), "new-connection-cancel"},
        {QStringLiteral("Add"), "new-connection-confirm"}, false, [name, writes, &entered] {
            entered = {.name = name->text().trimmed(), .apply = writes->isChecked()};
            return true;
        });
    dialog->setMinimumWidth(420);
    // Runs from the event loop, not at this point, where the dialog is not yet shown. With name as
    // its context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, name, [name] {
        name->setFocus();
        name->selectAll();
    });
    auto answer = showDialog(dialog);
    // No value means the person backed out, which keeps that apart from confirming with an empty
    // name.
    if (co_await std::move(answer) != QDialog::Accepted)
        co_return std::nullopt;
    co_return entered;
}
