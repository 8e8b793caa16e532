/*
 * Asks for an address in a question dialog and waits for the outcome as a coroutine. On Save the
 * handler checks the text: a bad one marks the field and keeps the dialog open, a good one is
 * stored in a local, which is returned once the dialog is accepted.
 */
#include "views/warnings_dialog.h"

#include "app_state/app_state.h"
#include "views/common.h"
#include "views/dialogs.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

QCoro::Task<std::optional<QString>> askWarningsAddress(QWidget* parent, QString current) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLineEdit* email = labelledField(column, QStringLiteral("Email"), current, "warnings-email");
    // The hint only steers input methods such as on-screen keyboards, so Save still checks the
    // text.
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    email->setMinimumWidth(320);
    column->addWidget(
        smallText("Leave it blank and the church owner gets them.", "warnings-hint", content));
    QLabel* problem = smallText(AppState::notAnEmailText(), "warnings-error", content);
    setTone(problem, "error");
    problem->hide();
    column->addWidget(problem);
    // Typing takes the error away at once; the text is not judged again until the next Save.
    QObject::connect(email, &QLineEdit::textEdited, problem, [email, problem] {
        setStyleProperty(email, "error", false);
        problem->hide();
    });
    QString typed; // read as the dialog accepts: once it closes, its field is on its way out
    QDialog* dialog =
        questionDialog(parent, "warnings-dialog", "Who gets warnings", content,
                       {QStringLiteral("Cancel"), "warnings-dialog-cancel"},
                       {QStringLiteral("Save"), "warnings-save"}, false, [email, problem, &typed] {
                           const bool valid = AppState::isWarningsAddress(email->text());
                           setStyleProperty(email, "error", !valid);
                           problem->setVisible(!valid);
                           if (valid)
                               typed = email->text();
                           else
                               email->setFocus();
                           return valid;
                       });
    // Runs from the event loop, after showDialog has been called; with the field as its context,
    // the call is dropped if the field is gone by then.
    QTimer::singleShot(0, email, [email] { email->setFocus(); });
    auto answer = showDialog(dialog);
    if (co_await std::move(answer) != QDialog::Accepted)
        co_return std::nullopt;
    co_return typed;
}
