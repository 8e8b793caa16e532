#pragma once

#include "base/theme_mode.h"
#include "views/common.h"
#include "views/info_card.h"

#include <QList>

class QPushButton;

// "Appearance": light, dark or as the system has it, one choice at a time.
class AppearanceCard : public InfoCard {
    Q_OBJECT
public:
    explicit AppearanceCard(QWidget* parent = nullptr);
    // The mode in use.
    void present(ThemeMode mode);

signals:
    // The operator's choice, not the one presented.
    void modeChosen(ThemeMode mode);

private:
    QList<QPushButton*> segments_; // in the order of the modes offered
};
