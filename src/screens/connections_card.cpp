/*
 * Shows AI links in one of three forms, chosen by whether someone is signed in and whether signing
 * in is possible. ConnectionsCard::present() picks the form, rebuilds the card only when it
 * changes, then updates the buttons and hands the records to the lists. A ConnectionList filters,
 * orders and caps them, and keeps one ConnectionTile for each key. Revoke travels the other way:
 * the tile calls its list, the list looks up the latest record, and the card turns that into the
 * type its action takes. State such as busy or revealed comes in with each present().
 */
#include "screens/connections_card.h"

#include "views/elided_label.h"
#include "views/info_card.h"
#include "views/line_icons.h"
#include "views/list_caps.h"
#include "wording/language.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
template <class Record>
std::optional<QList<ConnectionIdentity>> identities(const std::optional<QList<Record>>& list) {
    // A list that has not come stays apart from an empty one: ConnectionList shows the first as
    // loading and the second with its empty text.
    if (!list)
        return std::nullopt;
    return QList<ConnectionIdentity>(list->begin(), list->end());
}

const QString emptyText =
    QStringLiteral("No AI connected yet. Add one, then paste its link into your AI.");
} // namespace

ConnectionTile::ConnectionTile(const QString& prefix, const QString& id,
                               std::function<void()> revoke, QWidget* parent)
    : QWidget(parent), icon_(plainLabel(this)), name_(new ElidedLabel(this)),
      line_(plainLabel(this)),
      revoke_(
          kindButton(QStringLiteral("Revoke"), QStringLiteral("revoke-%1").arg(id), "text", this)) {
    // For id 7 the button is "revoke-seat-7" here and "revoke-7" otherwise, so a personal and a
    // shared link with the same id keep different names.
    if (prefix == QLatin1String("seat-conn"))
        revoke_->setObjectName(QStringLiteral("revoke-seat-%1").arg(id));
    name_->setObjectName(QStringLiteral("%1-name-%2").arg(prefix, id));
    line_->setObjectName(QStringLiteral("%1-line-%2").arg(prefix, id));
    line_->setProperty("role", "small");
    wrapWithin(line_);
    QFont bold = name_->font();
    bold.setWeight(QFont::DemiBold);
    name_->setFont(bold);
    icon_->setFixedSize(20, 20);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name_);
    texts->addWidget(line_);
    row->addLayout(texts, 1);
    row->addWidget(revoke_, 0, Qt::AlignVCenter);
    connect(revoke_, &QPushButton::clicked, this, std::move(revoke));
}

void ConnectionTile::present(const ConnectionIdentity& connection, const QDateTime& now,
                             bool devMode, bool busy) {
    const bool neverUsed = connection.neverUsed();
    // The pixmap is drawn again only when this differs from what the tile remembers, since
    // present() also runs for refreshes that change nothing.
    if (neverUsed_ != neverUsed) {
        neverUsed_ = neverUsed;
        icon_->setPixmap((neverUsed ? hourglassIcon(this) : robotIcon(this)).pixmap(20, 20));
        icon_->setAccessibleName(neverUsed ? QStringLiteral("Not used yet")
                                           : QStringLiteral("Connected"));
    }
    const QString display = connection.displayName();
    setTextIfChanged(name_, neverUsed ? waitingFor(display) : display);
    // A link not used yet has no history to tell, so its line says what to do next instead.
    QString line = neverUsed
                       ? QStringLiteral("Paste its link into the AI’s connector settings (steps "
                                        "under How to connect).")
                       : connectionWhenLine(connection, now) + QStringLiteral(" · ") +
                             canChange(connection.apply());
    // Left out when it equals the display name, which the tile already shows.
    if (const std::optional<QString> client = connection.clientName();
        devMode && client && *client != display)
        line += QStringLiteral(" · id: ") + *client;
    setTextIfChanged(line_, line);
    // Without an id the service cannot be told which link to revoke.
    revoke_->setEnabled(!busy && !connection.id().isEmpty());
    // All these buttons read "Revoke", so a screen reader needs the link's name to tell them
    // apart.
    revoke_->setAccessibleName(QStringLiteral("Revoke %1").arg(connection.name()));
}

ConnectionList::ConnectionList(const QString& prefix, const QString& emptyId, bool collapses,
                               Revoke revoke, std::function<void()> reveal, QWidget* parent)
    : QWidget(parent), prefix_(prefix), collapses_(collapses), revoke_(std::move(revoke)),
      column_(new QVBoxLayout(this)), loading_(plainLabel(QStringLiteral("Loading…"), this)),
      empty_(smallText(emptyText, emptyId, this)),
      notShown_(smallText(QString(), prefix + "-not-shown", this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    // The order here matters: the loading line stays at place 0, and present() puts the tiles
    // between it and the empty line, the count and the button.
    column_->addWidget(loading_);
    column_->addWidget(empty_);
    empty_->hide();
    column_->addWidget(notShown_);
    notShown_->hide();
    // Only a collapsing list gets the button. Pressing it just calls reveal; the stale links
    // appear when the caller presents again with `revealed` set.
    if (collapses_) {
        show_ = kindButton(QString(), "show-old-unused", "text", this);
        show_->setProperty("inset", "none");
        connect(show_, &QPushButton::clicked, this, std::move(reveal));
        column_->addWidget(show_, 0, Qt::AlignLeft);
        show_->hide();
    }
}

void ConnectionList::present(const std::optional<QList<ConnectionIdentity>>& list, bool revealed,
                             const QDateTime& now, bool devMode, bool busy) {
    setShown(loading_, !list);
    // Revoked links are dropped. Without collapsing no link is put among the stale ones, so all
    // the rest count as fresh and `revealed` has no effect.
    QList<ConnectionIdentity> fresh, stale;
    for (const ConnectionIdentity& entry : list.value_or(QList<ConnectionIdentity>()))
        if (!entry.revoked())
            (collapses_ && entry.stale(now) ? stale : fresh).append(entry);
    QList<ConnectionIdentity> shown = fresh;
    if (revealed)
        shown += stale;
    // With 53 links and a cap of 50, left is 3 and the last 3 are cut. Stale links were added
    // last, so they go before fresh ones. The lower bound of 0 keeps a list shorter than the cap
    // from growing in the resize.
    const qsizetype left = std::max<qsizetype>(0, shown.size() - shownAtMost::connections);
    shown.resize(shown.size() - left);
    if (left > 0)
        setTextIfChanged(notShown_, notShownText(left));
    setShown(notShown_, left > 0);
    // Judged by the fresh links alone, so the line also shows when every link is stale.
    setShown(empty_, list && fresh.isEmpty());
    if (show_) {
        // The count is of all stale links, and the button goes once they are revealed.
        const bool waiting = !stale.isEmpty() && !revealed;
        if (waiting)
            show_->setText(showNeverUsedText(int(stale.size())));
        setShown(show_, waiting);
    }

    // Rows are keyed by id and, for an id given twice (or none at all), by which one it is, so
    // every record keeps a row and an unchanged list keeps its rows.
    QStringList keys;
    QHash<QString, int> seen;
    for (const ConnectionIdentity& entry : shown) {
        // A new id starts at 0. Ids a, b, a give the keys "a", "b" and "a", a null character, "1";
        // the null character keeps the last one apart from a real id "a1".
        const int before = seen[entry.id()]++;
        keys << (before == 0 ? entry.id() : entry.id() + QChar(0) + QString::number(before));
    }
    // The order counts too: the same keys in another order also lead to a new arrangement.
    if (keys != shownKeys_) {
        // Tiles that stay are kept and only put in their new order.
        QHash<QString, ConnectionTile*> kept;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString& key = keys[i];
            // Taking the tile out of tiles_ leaves there, after the loop, just the tiles whose key
            // is gone. A new tile's callback holds its key and not its record, so a press revokes
            // with what entries_ holds at that time.
            ConnectionTile* tile = tiles_.take(key);
            if (!tile)
                tile = new ConnectionTile(
                    prefix_, shown[i].id(), [this, key] { revoke_(entries_.value(key)); }, this);
            // Taken out of the layout to be put back in the new order; for a tile just made this
            // does nothing.
            column_->removeWidget(tile);
            kept.insert(key, tile);
        }
        // Must come before tiles_ is replaced, or the leftover tiles would stay on screen with no
        // pointer to them.
        qDeleteAll(tiles_);
        tiles_ = kept;
        // Tile 0 goes to place 1, just after the loading line.
        for (qsizetype i = 0; i < keys.size(); ++i)
            column_->insertWidget(int(i) + 1, tiles_.value(keys[i]));
        shownKeys_ = keys;
    }
    // Refilled even when the keys are unchanged, because a record can change under the same id,
    // for instance when a link is first used.
    entries_.clear();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        entries_.insert(keys[i], shown[i]);
        tiles_.value(keys[i])->present(shown[i], now, devMode, busy);
    }
}

// Delegating gives the two new widgets names, so the same ones can go to the base class and into
// the members.
ConnectionsCard::ConnectionsCard(Actions actions, QWidget* parent)
    : ConnectionsCard(std::move(actions), new QWidget, new QWidget, parent) {}

ConnectionsCard::ConnectionsCard(Actions actions, QWidget* body, QWidget* trailing, QWidget* parent)
    : InfoCard(QStringLiteral("connections-card"), QStringLiteral("AI connections"), body, trailing,
               nullptr, parent),
      actions_(std::move(actions)), body_(body), trailing_(trailing) {
    auto* header = new QHBoxLayout(trailing_);
    header->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
}

void ConnectionsCard::present(const Inputs& inputs) {
    const bool pathOpen = inputs.signInBuild && inputs.cloud;
    // Being signed in comes first, whatever the other two say. Signed out, a build with sign-in
    // but without the cloud gets noSignInPath, since the path needs both.
    const Form form = inputs.signedIn ? Form::signedIn
                      : pathOpen      ? Form::signInPath
                                      : Form::noSignInPath;
    // Building throws the widgets away, and with them an opened advanced section, so it is done
    // only when the form changes.
    if (form != form_)
        _build(form, inputs);

    // Which pointers are set depends on the form: signInPath has no headerAction_, only signedIn
    // has addShared_ and personal_, and only signInPath sets thisComputer_.
    if (headerAction_) {
        // Without sign-in the button makes a shared link, which needs the cloud.
        const bool makesShared = form == Form::noSignInPath && !inputs.signInBuild;
        // With sign-in in the build only busy turns this button off; without it, a missing cloud
        // does too.
        headerAction_->setEnabled(!inputs.busy && (!makesShared || inputs.cloud));
    }
    if (thisComputer_)
        thisComputer_->setEnabled(!inputs.busy);
    if (addShared_)
        addShared_->setEnabled(inputs.cloud && !inputs.busy);
    if (personal_)
        personal_->present(identities(inputs.personal), inputs.revealed, inputs.now, inputs.devMode,
                           inputs.busy);
    // Every form makes a shared list, so this pointer needs no test.
    shared_->present(identities(inputs.shared), inputs.revealed, inputs.now, inputs.devMode,
                     inputs.busy);
}

void ConnectionsCard::_build(Form form, const Inputs& inputs) {
    form_ = form;
    // A change of form (someone signed in or out) draws the card anew.
    delete headerAction_;
    // Direct children only: deleting one takes its own children along, and a recursive search
    // would list those as well and delete them twice. The header button sits in trailing_, outside
    // this search, so it is deleted on its own.
    qDeleteAll(body_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // Cleared because the new form may not make them all again, and present() takes a set pointer
    // for a living widget.
    headerAction_ = thisComputer_ = addShared_ = nullptr;
    personal_ = shared_ = nullptr;
    // The constructor gave the body this layout. It is not a widget, so it outlasts the deletion
    // above and is used again.
    auto* column = static_cast<QVBoxLayout*>(body_->layout());

    // The lists hold only the common ConnectionIdentity, so the full record is made again from its
    // JSON for the action.
    const auto revokeShared = [this](const ConnectionIdentity& entry) {
        actions_.revokeShared(AiConnection(entry.json()));
    };
    const auto revokePersonal = [this](const ConnectionIdentity& entry) {
        actions_.revokePersonal(SeatConnection(entry.json()));
    };
    const auto addHeaderAction = [this](const QString& text, const QString& id) {
        headerAction_ = kindButton(text, id, "tonal", trailing_);
        trailing_->layout()->addWidget(headerAction_);
    };

    if (form == Form::signedIn) {
        addHeaderAction(QStringLiteral("Add my AI"), "mint-seat");
        connect(headerAction_, &QPushButton::clicked, this, [this] { actions_.addYourAi(); });
        personal_ = new ConnectionList("seat-conn", "no-seat-conns", true, revokePersonal,
                                       actions_.reveal, body_);
        column->addWidget(personal_);

        // Shared links, closed at first: each person adding their own is the way to prefer.
        auto* toggle = kindButton(QStringLiteral("Advanced · shared connectors"),
                                  "advanced-device-mint", "text", body_);
        toggle->setCheckable(true);
        toggle->setProperty("inset", "none");
        toggle->setIcon(chevronIcon(toggle, false));
        column->addWidget(toggle, 0, Qt::AlignLeft);
        auto* advanced = new QWidget(body_);
        auto* inner = new QVBoxLayout(advanced);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(8);
        inner->addWidget(smallText(QStringLiteral("Connectors shared by everyone at this campus, "
                                                  "made on this computer. Prefer adding your own "
                                                  "AI above."),
                                   "advanced-device-mint-line", advanced));
        // This list does not collapse: it shows old unused links at once, has no button to reveal
        // them, and so gets an empty callback.
        shared_ = new ConnectionList("conn", "no-conns", false, revokeShared, {}, advanced);
        inner->addWidget(shared_);
        addShared_ = kindButton(QStringLiteral("Add a shared connector…"),
                                "new-connection-advanced", "text", advanced);
        addShared_->setProperty("inset", "none");
        connect(addShared_, &QPushButton::clicked, this, [this] { actions_.addShared(); });
        inner->addWidget(addShared_, 0, Qt::AlignLeft);
        // Matches the toggle, which starts unchecked; from here on the two change together in the
        // handler below.
        advanced->hide();
        column->addWidget(advanced);
        connect(toggle, &QPushButton::toggled, advanced, [toggle, advanced](bool open) {
            toggle->setIcon(chevronIcon(toggle, open));
            advanced->setVisible(open);
        });
        return;
    }

    // The code card brings its own way to add an AI, so this form gets no button in the header.
    if (form == Form::signInPath) {
        auto* code = new ConnectAiCard(
            *actions_.clock, actions_.connectLink, [this] { actions_.addYourAi(); }, true,
            ConnectAiCard::refreshPeriod, "new-connection", body_);
        // The button belongs to the code card. The pointer is kept so that present() can turn it
        // off while busy, and it is good until the next _build().
        thisComputer_ = code->useThisComputerButton();
        column->addWidget(code);
    } else {
        addHeaderAction(QStringLiteral("Add an AI…"), "new-connection");
        connect(headerAction_, &QPushButton::clicked, this, [this, own = inputs.signInBuild] {
            // With sign-in in the build, each person adds their own; without, a shared link.
            if (own)
                actions_.addYourAi();
            else
                actions_.addShared();
        });
    }
    // Here the shared list is the card's only list, so it collapses and takes the reveal callback
    // that the personal list has in the signed-in form.
    shared_ = new ConnectionList("conn", "no-conns", true, revokeShared, actions_.reveal, body_);
    column->addWidget(shared_);
    // Shown to anyone signed out in a build with sign-in, even while the cloud is missing.
    if (inputs.signInBuild)
        column->addWidget(smallText(
            QStringLiteral("Each person adds their own AI, so the link is theirs. On this "
                           "computer, Tessil signs you out again right after it shows your link."),
            "seat-sign-in-hint", body_));
}
