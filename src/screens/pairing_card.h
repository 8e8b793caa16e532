#pragma once

#include "views/common.h"
#include "views/info_card.h"

#include <QJsonObject>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;

// "Durnel pairing": the 6-digit code by which Durnel finds the service, whether the service
// listens for it on the local network, and a new code on request.
class PairingCard : public InfoCard {
    Q_OBJECT
public:
    // Asks the service for a new code: the pairing document after it, none when that failed.
    using Refresh = std::function<QCoro::Task<std::optional<QJsonObject>>()>;

    explicit PairingCard(Refresh refresh, QWidget* parent = nullptr);

    // The last pairing document; none keeps the one shown.
    void setDocument(const std::optional<QJsonObject>& document);
    void setBusy(bool busy);

private:
    void _present();
    QCoro::Task<> _refresh();

    Refresh refresh_;
    std::optional<QJsonObject> document_;
    bool busy_ = false;
    bool refreshing_ = false; // a new code is on its way: one request at a time
    QPushButton* refreshButton_;
    QLabel* code_;
    QLabel* status_;
    QWidget* lanLine_;
    QLabel* lan_;
};
