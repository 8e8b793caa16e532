/*
 * Builds a column with one flat button per board up to a cap, a line counting the boards left out,
 * and Cancel. The pressed button ends the dialog, and its place in the list travels back as the
 * dialog's result code.
 */
#include "views/choose_board_dialog.h"

#include "views/common.h"
#include "views/list_caps.h"
#include "views/readiness_parts.h"

#include <QPushButton>
#include <QVBoxLayout>

ChooseBoardDialog::ChooseBoardDialog(const QString& title, const QList<BoardChoice>& choices,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("choose-board"));
    QVBoxLayout* column = readinessParts::dialogColumn(this, title);
    const qsizetype shown = std::min<qsizetype>(choices.size(), shownAtMost::consoles);
    for (qsizetype i = 0; i < shown; ++i) {
        QPushButton* option =
            readinessParts::button(QStringLiteral("board-%1").arg(choices[i].console),
                                   literalCaption(choices[i].shownName()), this);
        option->setFlat(true);
        column->addWidget(option);
        // QDialog::Rejected is 0, so places count from 1: the first board finishes with 1 and the
        // third with 3, and the caller subtracts one to index `choices`.
        connect(option, &QPushButton::clicked, this, [this, i] { done(int(i) + 1); });
    }
    if (choices.size() > shown)
        column->addWidget(smallText(notShownText(choices.size() - shown),
                                    QStringLiteral("choose-board-not-shown"), this));
    QPushButton* cancel = readinessParts::safeButton(QStringLiteral("choose-board-cancel"),
                                                     QStringLiteral("Cancel"), this);
    column->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
