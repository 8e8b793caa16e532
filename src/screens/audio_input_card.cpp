#include "screens/audio_input_card.h"

#include "app_state/app_state.h"
#include "views/audio_input_picker.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
// The picker's change callback. A coroutine of its own, not a lambda's: the picker may be
// replaced while the re-check runs, taking its callback with it.
QCoro::Task<> recheck(QPointer<AppState> state) {
    if (state) {
        auto rechecked = state->recheckReadiness();
        co_await std::move(rechecked);
    }
}
} // namespace

AudioInputPicker* makeAudioInputPicker(AppState& state) {
    return new AudioInputPicker(state.client(),
                                [state = QPointer<AppState>(&state)] { return recheck(state); });
}

AudioInputCard::AudioInputCard(PickerMaker makePicker, QWidget* parent)
    : InfoCard("audio-input-card", QStringLiteral("Audio input"), new QWidget, nullptr, nullptr,
               parent),
      makePicker_(std::move(makePicker)) {
    bodyColumn();
}

void AudioInputCard::present(bool wanted, const std::shared_ptr<WorkerClient>& client) {
    if (!wanted || !client || (picker_ && client == pickerClient_))
        return;
    delete picker_;
    pickerClient_ = client;
    picker_ = makePicker_();
    body()->layout()->addWidget(picker_);
}
