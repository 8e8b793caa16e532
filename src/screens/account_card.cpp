/*
 * Builds both faces of the card once, signed out and signed in, and lets present() choose which
 * one is seen. The constructor ends with an empty present(), so a new card starts signed out.
 * Buttons pass straight to the given actions, except for claiming, which first asks in a dialog,
 * then waits for the claim and then reloads. Two things are kept between calls: the campus slug
 * for the dialog's text, and the seat lines, so that unchanged seats are not drawn again.
 */
#include "screens/account_card.h"

#include "views/dialogs.h"
#include "views/info_card.h"
#include "views/line_icons.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The campus as the person knows it, and whether it is theirs.
QString seatText(const Membership& seat) {
    // A missing name and an empty one are treated alike, and so is the slug; the id is the last
    // resort. With no name and the slug "north", an owner's seat reads "north · owner".
    QString campus = seat.campusName().value_or(QString());
    if (campus.isEmpty())
        campus = seat.campusSlug().value_or(QString());
    if (campus.isEmpty())
        campus = seat.campusId();
    return seat.isOwner() ? campus + QStringLiteral(" · owner") : campus;
}

// A line with a line icon before it.
QWidget* iconLine(std::function<QIcon(const QWidget*)> icon, QLabel* text, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* mark = plainLabel(line);
    mark->setFixedSize(18, 18);
    showLineIcon(mark, std::move(icon), 18);
    row->addWidget(mark);
    // The line takes the label over, so deleting the line later deletes the label and the icon
    // too; _presentSeats() relies on this.
    text->setParent(line);
    row->addWidget(text, 1);
    return line;
}

QVBoxLayout* tightColumn(QWidget* widget, int spacing) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}
} // namespace

// trailing() gives back the Sign out button passed to the base, so the unchecked cast holds only
// while that argument is a QPushButton.
AccountCard::AccountCard(Actions actions, QWidget* parent)
    : InfoCard("account-card", QStringLiteral("Account"), new QWidget,
               kindButton(QStringLiteral("Sign out"), "sign-out", "text", nullptr), nullptr,
               parent),
      actions_(std::move(actions)), signOut_(static_cast<QPushButton*>(trailing())) {
    // signOut, addYourAi, signIn and claim are called without a test, so they must be set: an
    // empty std::function throws when called. Only reload may be left out.
    connect(signOut_, &QPushButton::clicked, this, [this] { actions_.signOut(); });
    QVBoxLayout* column = tightColumn(body(), 10);

    signedOut_ = new QWidget(body());
    QVBoxLayout* out = tightColumn(signedOut_, 6);
    out->addWidget(
        smallText(QStringLiteral("To add your own AI, scan the Add your AI code with your phone."),
                  "account-scan-line", signedOut_));
    cantScan_ = kindButton(QStringLiteral("Can't scan? Use this computer instead"),
                           "account-cant-scan", "text", signedOut_);
    cantScan_->setProperty("inset", "none");
    connect(cantScan_, &QPushButton::clicked, this, [this] { actions_.addYourAi(); });
    out->addWidget(cantScan_, 0, Qt::AlignLeft);
    out->addSpacing(4);
    out->addWidget(smallText(QStringLiteral("Signed in, you see your seats and your own AI links "
                                            "here. Tessil signs you out again when its window "
                                            "closes, after 15 minutes without use, and when it "
                                            "quits."),
                             "account-sign-in-line", signedOut_));
    signIn_ = kindButton(QStringLiteral("Sign in…"), "account-sign-in", "outlined", signedOut_);
    showLineIcon(signIn_, personIcon);
    connect(signIn_, &QPushButton::clicked, this, [this] { actions_.signIn(); });
    out->addWidget(signIn_, 0, Qt::AlignLeft);
    column->addWidget(signedOut_);

    signedIn_ = new QWidget(body());
    QVBoxLayout* in = tightColumn(signedIn_, 10);
    email_ = plainLabel();
    email_->setObjectName("account-email-line");
    in->addWidget(iconLine(personIcon, email_, signedIn_));
    noSeats_ = smallText(QStringLiteral("No campus seat yet. Ask the owner to add your seat (or "
                                        "send an invite) — or claim this campus if you are at "
                                        "the console and it has no owner."),
                         "no-memberships", signedIn_);
    in->addWidget(noSeats_);
    seats_ = new QWidget(signedIn_);
    seatLines_ = tightColumn(seats_, 6);
    auto* seatsLabel = plainLabel(QStringLiteral("Your seats"), seats_);
    seatsLabel->setObjectName("account-seats-label");
    seatLines_->addWidget(seatsLabel);
    in->addWidget(seats_);
    claim_ = kindButton(QStringLiteral("Claim this campus as owner"), "claim-campus", "outlined",
                        signedIn_);
    showLineIcon(claim_, flagIcon);
    // The returned task is dropped here: a QCoro task starts at once and runs on without its
    // handle.
    connect(claim_, &QPushButton::clicked, this, [this] { _claim(); });
    in->addWidget(claim_, 0, Qt::AlignLeft);
    column->addWidget(signedIn_);
    present({});
}

void AccountCard::present(const Inputs& inputs) {
    campusSlug_ = inputs.campusSlug;
    const bool signedIn = inputs.signedIn;
    const bool busy = inputs.busy;
    setShown(signOut_, signedIn);
    setShown(signedOut_, !signedIn);
    setShown(signedIn_, signedIn);
    signOut_->setEnabled(!busy);
    cantScan_->setEnabled(!busy);
    signIn_->setEnabled(!busy);
    claim_->setEnabled(!busy);
    // Signed out, the email, the seats and the claim button's visibility keep their last state
    // inside the hidden part; the next signed-in call sets them anew.
    if (!signedIn)
        return;
    const QString email = inputs.email.value_or(QString());
    setTextIfChanged(email_, email.isEmpty() ? QStringLiteral("Signed in") : email);
    _presentSeats(inputs.seats);
    setShown(claim_, !inputs.productionCampus && !inputs.memberOfCampus);
}

void AccountCard::_presentSeats(const QList<Membership>& seats) {
    QStringList texts;
    for (const Membership& seat : seats)
        texts << seatText(seat);
    // Both are set before the comparison below, because an empty first list equals the empty
    // seatTexts_ and returns there.
    setShown(noSeats_, texts.isEmpty());
    setShown(seats_, !texts.isEmpty());
    if (texts == seatTexts_)
        return;
    seatTexts_ = texts;
    // The label stays; the lines after it are drawn anew.
    while (seatLines_->count() > 1) {
        // Each removal moves the next line to index 1: with two seats the count goes 3, 2, 1.
        // takeAt() only detaches the item, so the item and its widget are both deleted here.
        QLayoutItem* item = seatLines_->takeAt(1);
        delete item->widget();
        delete item;
    }
    for (const QString& text : texts) {
        auto* line = plainLabel(text);
        line->setObjectName("account-seat");
        seatLines_->addWidget(iconLine(churchIcon, line, seats_));
    }
}

QCoro::Task<> AccountCard::_claim() {
    // The card can be destroyed while the dialog or the claim is awaited, so after each wait self
    // is tested before a member is touched.
    QPointer<AccountCard> self(this);
    const QString slug = campusSlug_;
    const QString campus =
        slug.isEmpty() ? QStringLiteral("this campus") : QStringLiteral("“%1”").arg(slug);
    auto* text = plainLabel(
        QStringLiteral("This makes you the first owner of %1. You must be at the console: Tessil "
                       "makes a one-time proof code. It only works when the campus has no owner "
                       "yet and is not a production campus.")
            .arg(campus));
    text->setObjectName("claim-text");
    text->setWordWrap(true);
    QDialog* dialog = questionDialog(this, "claim-dialog", QStringLiteral("Claim this campus?"),
                                     text, {QStringLiteral("Cancel"), "claim-cancel"},
                                     {QStringLiteral("Claim"), "claim-confirm"}, false);
    dialog->setMinimumWidth(420);
    auto answer = showDialog(dialog);
    if (co_await std::move(answer) != QDialog::Accepted || !self)
        co_return;
    auto claiming = actions_.claim();
    // The seat it may return is not used: the reload is asked for either way, and a card that is
    // gone skips it.
    co_await std::move(claiming);
    if (self && actions_.reload)
        actions_.reload();
}
