#pragma once

#include "app_state/app_state.h"
#include "views/common.h"

#include <QList>

class QPushButton;

// "Appearance": light, dark or as the system has it, one choice at a time.
class AppearanceCard : public InfoCard {
    Q_OBJECT
public:
    explicit AppearanceCard(AppState& state, QWidget* parent = nullptr);
    void present();

private:
    AppState& state_;
    QList<QPushButton*> segments_; // in the order of the modes offered
};
