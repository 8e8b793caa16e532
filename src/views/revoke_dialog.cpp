/*
 * Shows a question with the connection's name in its title and text, and turns the dialog's result
 * into a bool, so that anything but an accepted dialog counts as no.
 */
#include "views/revoke_dialog.h"

#include "views/common.h"
#include "views/dialogs.h"
#include "views/elided_label.h"

QCoro::Task<bool> confirmRevoke(QWidget* parent, QString name, bool personal) {
    auto* text = plainLabel(
        QStringLiteral("%1 loses access right away. You can add it again any time.").arg(name));
    text->setObjectName("revoke-text");
    wrapWithin(text); // a name someone typed
    // `personal` changes only the confirm button's object name, not the wording.
    QDialog* dialog = questionDialog(
        parent, "revoke-dialog", QStringLiteral("Revoke '%1'?").arg(name), text,
        {QStringLiteral("Cancel"), "revoke-cancel"},
        {QStringLiteral("Revoke"), personal ? "revoke-seat-confirm" : "revoke-confirm"}, false);
    dialog->setMinimumWidth(420);
    auto answer = showDialog(dialog);
    co_return co_await std::move(answer) == QDialog::Accepted;
}
