/*
 * Builds the card that lists the people with a seat and lets control pass from one to another. The
 * constructor sets up the fixed parts and asks for the people; each answer goes to present(),
 * which fills the rows through _row(). A row's button starts _handOver(), which asks, hands over
 * and reloads, so the list shows what the service reports and not a guess made here. The page
 * address and the controller's name are kept from the latest answer for the two buttons to use
 * later.
 */
#include "screens/users_card.h"

#include "views/dialogs.h"
#include "views/elided_label.h"
#include "views/line_icons.h"
#include "views/list_caps.h"
#include "wording/language.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString roleWord(const QString& role) {
    if (role == QLatin1String("owner"))
        return QStringLiteral("Owner");
    if (role == QLatin1String("admin"))
        return QStringLiteral("Admin");
    // The comparison is exact, so an empty or unknown role, or "Owner" with a capital, also ends
    // up here.
    return QStringLiteral("Member");
}
} // namespace

UsersCard::UsersCard(Clock& clock, Source people, HandOver handOver, LinkOpener open,
                     QString accountOrigin, QWidget* parent)
    : AskedListCard("users-card", QStringLiteral("Users"), "users-refresh", std::move(people),
                    parent),
      clock_(clock), handOver_(std::move(handOver)), accountOrigin_(std::move(accountOrigin)),
      manageUrl_(SeatUsers().manageUrl(accountOrigin_)) {
    // "Control" says nothing by itself to a volunteer.
    column()->insertWidget(0, smallText(QStringLiteral("The person with control is the one whose "
                                                       "AI may change the sound while Control "
                                                       "Mode is on."),
                                        "users-control-note", body()));
    auto* manage =
        kindButton(QStringLiteral("Manage on the website"), "users-manage", "outlined", body());
    // The address is read from the field at the click and not captured, so the button follows the
    // latest answer.
    connect(manage, &QPushButton::clicked, this, [this, open = std::move(open)] {
        if (open)
            open(manageUrl_);
    });
    column()->addWidget(manage, 0, Qt::AlignLeft);
    // Last, because present() relies on the fields and layout set up above.
    reload();
}

void UsersCard::present(const std::optional<SeatUsers>& answer) {
    // A failed request keeps the default page, so the button still leads somewhere.
    manageUrl_ = answer.value_or(SeatUsers()).manageUrl(accountOrigin_);
    // A failed request and an answer without people both give an empty list; the text below tells
    // them apart by `answer`.
    const QList<SeatUser> users = answer ? answer->users() : QList<SeatUser>();
    controllerName_.reset();
    // If several people are marked as having control, the first one's name is kept.
    for (const SeatUser& user : users)
        if (user.controller() && !controllerName_)
            controllerName_ = user.name();
    if (users.isEmpty()) {
        rows()->addWidget(smallText(answer ? QStringLiteral("No one has a seat yet.")
                                           : QStringLiteral("Couldn't reach your church's "
                                                            "account just now."),
                                    "users-empty", body()));
        return;
    }
    // The callback borrows the local list, so it may run only while present() does.
    addRows(users.size(), shownAtMost::people, "users-not-shown",
            [&](qsizetype i) { return _row(users[i]); });
}

QWidget* UsersCard::_row(const SeatUser& user) {
    const QString id = user.userId();
    // Stays null for someone who neither has control nor can be given it.
    QWidget* trailing = nullptr;
    if (user.controller()) {
        trailing = smallText(QStringLiteral("Has control"), "controller-" + id, nullptr);
        static_cast<QLabel*>(trailing)->setWordWrap(false);
    } else if (user.canControl()) {
        auto* give =
            kindButton(QStringLiteral("Give control"), "give-control-" + id, "text", nullptr);
        // The visible words are the same in each row; the name tells the buttons apart for a
        // screen reader.
        give->setAccessibleName(QStringLiteral("Give control to %1").arg(user.name()));
        // Copies, because `user` belongs to a list that is gone by the time of a click.
        connect(give, &QPushButton::clicked, this,
                [this, id, name = user.name()] { _handOver(id, name); });
        trailing = give;
    }
    const QString subtitle = user.aiConnected() ? QStringLiteral("AI connected · last used ") +
                                                      lastSeenLabel(user.lastUsedAt(), clock_.now())
                                                : QStringLiteral("AI not connected");
    return denseRow("user-" + id, user.aiConnected() ? linkIcon : brokenLinkIcon,
                    QStringLiteral("%1 · %2").arg(user.name(), roleWord(user.role())), subtitle,
                    trailing, body());
}

// The strings are taken by value so that they live in the coroutine across its waits, even if a
// reload removes the row that was clicked.
QCoro::Task<> UsersCard::_handOver(QString userId, QString name) {
    // The card can be destroyed while the dialog is open or the request runs; this pointer then
    // turns null.
    QPointer<UsersCard> self(this);
    QString said = QStringLiteral("%1's AI becomes the one that may change gain, faders and mutes "
                                  "while Control Mode is on.")
                       .arg(name);
    // Filled in before it is joined on, so a percent sign in the first name is not taken for a
    // placeholder.
    if (controllerName_)
        said += QStringLiteral(" %1 no longer has control.").arg(*controllerName_);
    auto* text = plainLabel(said);
    text->setObjectName("give-control-text");
    wrapWithin(text); // names people typed
    // Handing over changes who may move the sound: Enter answers with Cancel.
    QDialog* dialog =
        questionDialog(this, "give-control-dialog", QStringLiteral("Give control to %1?").arg(name),
                       text, {QStringLiteral("Cancel"), "give-control-cancel"},
                       {QStringLiteral("Give control"), "give-control-confirm"}, true);
    dialog->setMinimumWidth(420);
    auto answer = showDialog(dialog);
    // `self` is tested before handOver_ is touched, since that is a member of a card that may be
    // gone.
    if (co_await std::move(answer) != QDialog::Accepted || !self)
        co_return;
    auto handing = handOver_(userId);
    co_await std::move(handing);
    // Tested again, because the second wait is another chance for the card to go.
    if (self)
        reload();
}
