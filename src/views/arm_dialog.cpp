/*
 * Puts the question that precedes Control Mode and turns the dialog's result into a bool.
 */
#include "views/arm_dialog.h"

#include "views/common.h"
#include "views/dialogs.h"

namespace {
// "For the next 15 minutes", "For the next minute", "For less than a minute".
QString forTheNext(int minutes) {
    // Zero and negative counts both end here, so the text can't read "the next 0 minutes"; 1 drops
    // the number and 15 is spelled out.
    if (minutes < 1)
        return QStringLiteral("For less than a minute");
    return minutes == 1 ? QStringLiteral("For the next minute")
                        : QStringLiteral("For the next %1 minutes").arg(minutes);
}
} // namespace

QCoro::Task<bool> confirmArm(QWidget* parent, int minutes, QString console) {
    auto* text = plainLabel(QStringLiteral("%1 an AI you've allowed can make small, logged changes "
                                           "to gain, faders and mutes on %2.")
                                .arg(forTheNext(minutes), console));
    text->setObjectName("arm-text");
    text->setWordWrap(true);
    auto answer =
        showDialog(questionDialog(parent, "arm-dialog", "Switch to Control Mode?", text,
                                  {QStringLiteral("Cancel"), "arm-dialog-cancel"},
                                  {QStringLiteral("Switch to Control Mode"), "arm-confirm"}, true));
    // Only Accepted counts as yes, so a dialog finished with any other result yields false.
    co_return co_await std::move(answer) == QDialog::Accepted;
}
