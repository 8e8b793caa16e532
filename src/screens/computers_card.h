#pragma once

#include "base/clock.h"
#include "screens/asked_list_card.h"
#include "worker/models.h"
#include "worker/records.h"

class QPushButton;

// "Computers at this church": the church's computers with their rooms and when each was last
// seen, under notes about this computer's room and console.
class ComputersCard : public AskedListCard<QList<ChurchComputer>> {
    Q_OBJECT
public:
    // `computers` is asked at once. `accountOrigin` is the account website, where a computer is
    // set up for a new console.
    ComputersCard(Clock& clock, Source computers, RoomInfo room, LinkOpener open,
                  QString accountOrigin, QWidget* parent = nullptr);
    // The room notes for the latest status, changed in place.
    void setRoom(const RoomInfo& room);

protected:
    void present(const QList<ChurchComputer>& computers) override;

private:
    Clock& clock_;
    QLabel* thisRoom_;
    QLabel* covered_;
    QLabel* consoleChanged_;
    QPushButton* reconfigure_;
};
