/*
 * Lists computers with their room, name and last sighting, under three notes and a button about
 * this computer's own room. The notes are made once, hidden, and setRoom() then rewords, shows or
 * hides them without touching the rows. The list is asked for through the base card at the end of
 * the constructor, and present() turns it into rows.
 */
#include "screens/computers_card.h"

#include "views/line_icons.h"
#include "views/list_caps.h"
#include "wording/language.h"

#include <QPushButton>
#include <QVBoxLayout>

ComputersCard::ComputersCard(Clock& clock, Source computers, RoomInfo room, LinkOpener open,
                             QString accountOrigin, QWidget* parent)
    : AskedListCard("computers-card", QStringLiteral("Computers at this church"),
                    "computers-refresh", std::move(computers), parent),
      clock_(clock), thisRoom_(smallText(QString(), "computers-this-room", body())),
      covered_(smallText(QStringLiteral("Another computer is already on this console, so this "
                                        "one is standing by."),
                         "computers-covered", body())),
      consoleChanged_(smallText(QString(), "computers-console-changed", body())),
      reconfigure_(kindButton(QStringLiteral("Set up on the website"),
                              "console-changed-reconfigure", "text", body())) {
    reconfigure_->setProperty("inset", "none");
    connect(reconfigure_, &QPushButton::clicked, this,
            [open = std::move(open), page = accountOrigin + QStringLiteral("/account/computers")] {
                // Without an opener the click does nothing.
                if (open)
                    open(page);
            });
    // The notes take places 0 to 2 and the button place 3, above what the base card has already
    // put in the column.
    int at = 0;
    for (QWidget* note : std::initializer_list<QWidget*>{thisRoom_, covered_, consoleChanged_}) {
        note->hide();
        column()->insertWidget(at++, note);
    }
    reconfigure_->hide();
    column()->insertWidget(at, reconfigure_, 0, Qt::AlignLeft);
    setRoom(room);
    // Asked last, when the members and notes are in place. A virtual call made earlier, from the
    // base's constructor, would not reach this class's present().
    reload();
}

void ComputersCard::setRoom(const RoomInfo& room) {
    const QString name = room.roomName();
    // An empty name leaves the old text in place, which does no harm because the note is then
    // hidden.
    if (!name.isEmpty())
        setTextIfChanged(thisRoom_, QStringLiteral("This computer is on the %1 board.").arg(name));
    setShown(thisRoom_, !name.isEmpty());
    setShown(covered_, room.covered());
    // Either board may be unknown and then gets general words: with only a seen name X, the note
    // reads "a new console — X" and "still set up for its room".
    const std::optional<RoomInfo::ConsoleChange> change = room.consoleChanged();
    if (change)
        setTextIfChanged(
            consoleChanged_,
            QStringLiteral("We found a new console — %1. This computer is still set up for %2; "
                           "set it up for the new console on the website.")
                .arg(change->seen.value_or(QStringLiteral("a different board")),
                     change->known.value_or(QStringLiteral("its room"))));
    setShown(consoleChanged_, change.has_value());
    setShown(reconfigure_, change.has_value());
}

void ComputersCard::present(const QList<ChurchComputer>& computers) {
    if (computers.isEmpty()) {
        rows()->addWidget(
            smallText(QStringLiteral("No computers to show yet."), "computers-empty", body()));
        return;
    }
    // Read once, so that all rows measure from the same moment.
    const QDateTime now = clock_.now();
    // The builder borrows the list and the time, so it has to run before this method returns.
    addRows(computers.size(), shownAtMost::computers, "computers-not-shown", [&](qsizetype i) {
        const ChurchComputer& computer = computers[i];
        const bool here = computer.thisComputer();
        QString title = QStringLiteral("%1 · %2").arg(computer.roomName(), computer.computerName());
        if (here)
            title += QStringLiteral(" (this computer)");
        QString seen = QStringLiteral("Last seen ") + lastSeenLabel(computer.lastSeenAt(), now);
        if (computer.otherApp())
            seen += QStringLiteral(" · another app");
        // The icon function copies the flag, a local of this builder, so it stays valid if it is
        // called after the row is made.
        return denseRow(
            "computer-" + computer.deviceId(),
            [here](const QWidget* widget) { return computerIcon(widget, here); }, title, seen,
            nullptr, body());
    });
}
