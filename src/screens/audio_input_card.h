#pragma once

#include "views/common.h"
#include "views/info_card.h"

#include <functional>
#include <memory>

class AudioInputPicker;
class WorkerClient;

// "Audio input": the picker of the input the service listens to. The picker is made when the
// card is first wanted on screen, and made again for the service of a new connection.
class AudioInputCard : public InfoCard {
    Q_OBJECT
public:
    // A picker on the service connected now.
    using PickerMaker = std::function<AudioInputPicker*()>;

    explicit AudioInputCard(PickerMaker makePicker, QWidget* parent = nullptr);
    // `wanted`: the card is (about to be) on screen; `client`: the service's connection, if any.
    void present(bool wanted, const std::shared_ptr<WorkerClient>& client);

private:
    PickerMaker makePicker_;
    AudioInputPicker* picker_ = nullptr;
    std::shared_ptr<WorkerClient> pickerClient_;
};
