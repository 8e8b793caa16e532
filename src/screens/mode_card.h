#pragma once

#include "views/common.h"
#include "views/info_card.h"
#include "worker/models.h"

#include <QElapsedTimer>
#include <optional>

class QPushButton;
class TickingLabel;

// Safe Mode or Control Mode, as the service reports it, with the one button that switches.
// In Control Mode the card carries the property mode="control" for the theme to mark it.
class ModeCard : public InfoCard {
    Q_OBJECT
public:
    explicit ModeCard(QWidget* parent = nullptr);
    // `remainingS`: Control Mode's seconds left now, counted on from the status's own.
    void present(const TessilStatus& status, bool busy, double remainingS);
    // Between polls: only the time left changes.
    void showRemaining(const TessilStatus& status, double remainingS);

signals:
    void armRequested();
    void disarmRequested();

protected:
    // A press on the button that has just taken the other's place is the rest of a double
    // click on the other one, not a request of its own.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TickingLabel* remaining_;
    QString reservedFor_; // the widest countdown the label is sized for, digits as zeros
    QLabel* text_;
    QPushButton* arm_;
    QPushButton* disarm_;
    std::optional<bool> shownArmed_; // the mode the buttons last showed
    QElapsedTimer swapped_;          // since one button took the other's place
};
