#pragma once

#include "views/common.h"
#include "worker/models.h"

class QPushButton;

// Safe Mode or Control Mode, as the service reports it, with the one button that switches.
class ModeCard : public InfoCard {
    Q_OBJECT
public:
    explicit ModeCard(QWidget* parent = nullptr);
    void present(const TessilStatus& status, bool busy);

signals:
    void armRequested();
    void disarmRequested();

private:
    QLabel* remaining_;
    QLabel* text_;
    QPushButton* arm_;
    QPushButton* disarm_;
};
