/*
 * Keeps at most one picker in the card's body and swaps it only while the card is wanted and a
 * connection exists.
 */
#include "screens/audio_input_card.h"

#include "views/audio_input_picker.h"
#include "views/info_card.h"

#include <QVBoxLayout>

AudioInputCard::AudioInputCard(PickerMaker makePicker, QWidget* parent)
    : InfoCard("audio-input-card", QStringLiteral("Audio input"), new QWidget, nullptr, nullptr,
               parent),
      makePicker_(std::move(makePicker)) {
    bodyColumn();
}

void AudioInputCard::present(bool wanted, const std::shared_ptr<WorkerClient>& client) {
    if (!wanted || !client || (picker_ && client == pickerClient_))
        return;
    // Null the first time, when delete does nothing; later this also takes the old picker out of
    // the layout.
    delete picker_;
    // Holding the client keeps its address taken, so a new client cannot be mistaken for it.
    pickerClient_ = client;
    picker_ = makePicker_();
    body()->layout()->addWidget(picker_);
}
