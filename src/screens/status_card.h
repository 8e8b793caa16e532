#pragma once

#include "views/common.h"
#include "views/info_card.h"
#include "views/status_dot.h"
#include "wording/language.h"

#include <QDateTime>
#include <QTimer>
#include <functional>

class QVBoxLayout;

// "Status": online or not, the board, or what is wrong, or for how long the service has not
// answered; the version label, held for two seconds, switches developer mode.
class StatusCard : public InfoCard {
    Q_OBJECT
public:
    StatusCard(std::function<void()> onLongPress, QWidget* parent = nullptr);
    // `silentForS`: the seconds since the service last answered, while it does not; the last
    // status is then not shown as the present one.
    void present(const TessilStatus& status, const QDateTime& now,
                 std::optional<qint64> silentForS = std::nullopt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* version_;
    StatusDot* dot_;
    QLabel* line_;
    QLabel* console_;
    QWidget* problems_;
    QVBoxLayout* problemLines_;
    QList<StatusLine> shownLines_;
    QTimer press_;
};
