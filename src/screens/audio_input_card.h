#pragma once

#include "views/common.h"

#include <memory>

class AppState;
class AudioInputPicker;
class WorkerClient;

// The audio input picker on the connected service; after each change it has readiness checked
// again. The settings card and the main screen's dialog both show one.
AudioInputPicker* makeAudioInputPicker(AppState& state);

// "Audio input": the picker of the input the service listens to. The picker is made when the
// card is first wanted on screen, and made again for the service of a new connection.
class AudioInputCard : public InfoCard {
    Q_OBJECT
public:
    explicit AudioInputCard(AppState& state, QWidget* parent = nullptr);
    // `wanted`: the card is (about to be) on screen.
    void present(bool wanted);

private:
    AppState& state_;
    AudioInputPicker* picker_ = nullptr;
    std::shared_ptr<WorkerClient> pickerClient_;
};
