/*
 * Frames the given picker in a dialog whose added Close button has the reject role, and suspends
 * the caller until that dialog has finished.
 */
#include "views/audio_input_dialog.h"

#include "views/audio_input_picker.h"
#include "views/common.h"
#include "views/dialogs.h"

QCoro::Task<> showAudioInput(QWidget* parent, AudioInputPicker* picker) {
    const auto [dialog, buttons] =
        dialogFrame(parent, "audio-input-dialog", QStringLiteral("Audio input"), picker, 560, true);
    addDialogButton(buttons, {QStringLiteral("Close"), "audio-input-close"},
                    QDialogButtonBox::RejectRole, false);
    auto shown = showDialog(dialog);
    co_await std::move(shown);
}
