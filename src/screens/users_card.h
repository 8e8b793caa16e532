#pragma once

#include "base/clock.h"
#include "screens/asked_list_card.h"
#include "worker/records.h"

#include <optional>

// "Users": the people at this campus as the service reports them, whether their AI is
// connected, who has control of the console, and handing control to someone else.
class UsersCard : public AskedListCard<std::optional<SeatUsers>> {
    Q_OBJECT
public:
    // Hands control of the console to the person with this identifier.
    using HandOver = std::function<QCoro::Task<>(QString)>;

    // `people` is asked at once. `accountOrigin` is the account website, whose people page the
    // manage button opens when the answer names no page of its own.
    UsersCard(Clock& clock, Source people, HandOver handOver, LinkOpener open,
              QString accountOrigin, QWidget* parent = nullptr);

protected:
    void present(const std::optional<SeatUsers>& answer) override;

private:
    QWidget* _row(const SeatUser& user);
    // Asks first, Cancel the default; then the hand-over and the people again, whether or not
    // it worked.
    QCoro::Task<> _handOver(QString userId, QString name);

    Clock& clock_;
    HandOver handOver_;
    QString accountOrigin_;
    QString manageUrl_;                     // the last answer's, or the default page
    std::optional<QString> controllerName_; // who has control in the last answer
};
