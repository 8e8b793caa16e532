#pragma once

#include "views/common.h"
#include "views/info_card.h"

#include <functional>
#include <qcoro/qcorotask.h>

class QPushButton;

// "Help": copies the diagnostics report for the operator to mail to the Tessil team.
class HelpCard : public InfoCard {
    Q_OBJECT
public:
    // Gathers the report, puts it on the clipboard and tells how that went.
    using Copy = std::function<QCoro::Task<>()>;

    explicit HelpCard(Copy copy, QWidget* parent = nullptr);

private:
    QCoro::Task<> _copy();

    Copy copy_;
    QPushButton* copyButton_;
};
