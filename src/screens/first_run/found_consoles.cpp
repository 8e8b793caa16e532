/*
 * Shows scan results as radio buttons in a group owned by the caller. FoundConsoles matches the
 * new list to its existing rows by key, creates, deletes and moves only what differs, then lets
 * each ConsoleRow refresh its own texts. Reusing rows keeps the user's selection and focus across
 * scans. rows_ and keys_ run in parallel and must be replaced together.
 */
#include "screens/first_run/found_consoles.h"

#include "screens/first_run/wizard_parts.h"
#include "views/common.h"
#include "views/list_caps.h"

#include <QButtonGroup>
#include <QHash>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

ConsoleRow::ConsoleRow(QWidget* parent)
    : QWidget(parent), radio_(wizard::choice(QString(), QString(), this)),
      detail_(smallText(QString(), QString(), this)) {
    QFont bold = radio_->font();
    bold.setBold(true);
    radio_->setFont(bold);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(radio_);
    detail_->setContentsMargins(26, 0, 0, 0); // under the name, past the round box
    column->addWidget(detail_);
}

void ConsoleRow::present(const FoundConsole& console) {
    const QString ip = console.ip();
    const QString title = console.title();
    if (radio_->accessibleName() != title) {
        // A single & in a button's text marks a shortcut letter, so "A & B" is set as "A && B".
        // The accessible name keeps the plain title, which is why the comparison uses it.
        radio_->setText(QString(title).replace('&', "&&"));
        radio_->setAccessibleName(title);
    }
    const QString id = QStringLiteral("discover-row-") + ip;
    if (radio_->objectName() != id) {
        radio_->setObjectName(id);
        detail_->setObjectName(id + QStringLiteral("-detail"));
        // The choice's value: ConsolePage reads it on a click and compares it with the selection.
        radio_->setProperty("value", ip);
    }
    const QString subtitle = console.subtitle();
    if (radio_->accessibleDescription() != subtitle)
        radio_->setAccessibleDescription(subtitle);
    setTextIfChanged(detail_, subtitle);
}

FoundConsoles::FoundConsoles(QButtonGroup* choices, QWidget* parent)
    : QWidget(parent), choices_(choices) {
    setObjectName("discover-rows");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A layout of its own, apart from the "not shown" line, so that a row's index in it equals its
    // index in rows_.
    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setSpacing(0);
    column->addLayout(rowsColumn_);
    notShown_ = smallText(QString(), "discover-not-shown", this);
    notShown_->setContentsMargins(0, 4, 0, 4); // in the rows' rhythm
    notShown_->hide();
    column->addWidget(notShown_);
}

void FoundConsoles::present(const QList<FoundConsole>& found) {
    const QList<FoundConsole> shown = found.mid(0, shownAtMost::consoles);
    // Keyed by address, and for an address listed twice by which one it is, so that every
    // console keeps a row and an unchanged scan keeps its rows.
    QStringList keys;
    QHash<QString, int> seen;
    // The count starts at 0 for each address: A, B, A gives A#0, B#0, A#1.
    for (const FoundConsole& console : shown)
        keys << QStringLiteral("%1#%2").arg(console.ip()).arg(seen[console.ip()]++);
    if (keys != keys_) {
        QHash<QString, ConsoleRow*> kept;
        for (qsizetype i = 0; i < rows_.size(); ++i)
            kept.insert(keys_[i], rows_[i]);
        QList<ConsoleRow*> rows;
        for (const QString& key : keys) {
            // take() also removes the entry, so what remains in kept afterwards are the rows no
            // longer wanted. From A, B to B, C: B is reused, C is created and A is left over.
            ConsoleRow* row = kept.take(key);
            if (!row) {
                row = new ConsoleRow(this);
                choices_->addButton(row->radio());
            }
            rows << row;
        }
        for (ConsoleRow* gone : std::as_const(kept)) {
            choices_->removeButton(gone->radio());
            delete gone;
        }
        // Goes upwards, so the places before i are already final. A new row has index -1 and is
        // inserted; a row already in place is not touched.
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rowsColumn_->indexOf(rows[i]) != i) {
                rowsColumn_->removeWidget(rows[i]);
                rowsColumn_->insertWidget(int(i), rows[i]);
            }
        rows_ = rows;
        keys_ = keys;
    }
    // Also runs when the keys are unchanged, as a console may have a new title or subtitle at the
    // same address.
    for (qsizetype i = 0; i < shown.size(); ++i)
        rows_[i]->present(shown[i]);
    const qsizetype left = found.size() - shown.size();
    if (left > 0)
        setTextIfChanged(notShown_, notShownText(left));
    setShown(notShown_, left > 0);
}
