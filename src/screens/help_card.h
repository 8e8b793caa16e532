#pragma once

#include "views/common.h"

#include <qcoro/qcorotask.h>

class AppState;
class QPushButton;

// "Help": copies the diagnostics report for the operator to mail to the Tessil team.
class HelpCard : public InfoCard {
    Q_OBJECT
public:
    explicit HelpCard(AppState& state, QWidget* parent = nullptr);

private:
    QCoro::Task<> _copy();

    AppState& state_;
    QPushButton* copy_;
};
