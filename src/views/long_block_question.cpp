/*
 * Finds the long blocks of a schedule, drops those already agreed to, and asks one question about
 * all the rest. The answer covers them together: there is no keeping one and changing another. The
 * function is a coroutine that takes its arguments by value, so they stay valid while the dialog
 * is open.
 */
#include "views/long_block_question.h"

#include "views/block_set.h"
#include "views/common.h"
#include "views/dialogs.h"
#include "views/list_caps.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

QCoro::Task<bool> confirmLongBlocks(QPointer<QWidget> context, ServiceSchedule schedule,
                                    QList<ScheduleBlock> alreadyKept) {
    QList<LongBlock> found = longBlocks(schedule);
    const BlockSet kept(std::move(alreadyKept));
    found.removeIf([&kept](const LongBlock& each) { return kept.contains(each.block); });
    if (found.isEmpty())
        co_return true;
    // Without a widget to ask over, the answer is the cautious one, as if the person chose to
    // change the times. This comes after the empty check, so a schedule with nothing to ask about
    // passes either way.
    if (!context)
        co_return false;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // A schedule from outside may hold thousands: the dialog names as many as the editor shows.
    const qsizetype named = std::min<qsizetype>(found.size(), shownAtMost::scheduleTimes);
    // With 120 blocks found, 50 get a line here and the line below says that 70 more are not
    // shown.
    for (const LongBlock& each : found.first(named)) {
        auto* line = plainLabel(
            QStringLiteral("%1 is %2 hours long.").arg(blockName(each.block), each.hours), content);
        line->setObjectName("soft-cap-text");
        line->setWordWrap(true);
        column->addWidget(line);
    }
    if (found.size() > named)
        column->addWidget(
            smallText(notShownText(found.size() - named), "soft-cap-not-shown", content));
    auto* question =
        plainLabel(QStringLiteral("Services are usually under 3 hours — keep %1?")
                       .arg(found.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")),
                   content);
    question->setObjectName("soft-cap-question");
    question->setWordWrap(true);
    column->addWidget(question);
    const QString title =
        found.size() == 1 ? QStringLiteral("A long time") : QStringLiteral("Long times");
    content->setMinimumWidth(360);
    QPointer<QDialog> dialog =
        questionDialog(context, "soft-cap-dialog", title, content,
                       {QStringLiteral("Change it"), QStringLiteral("soft-cap-change")},
                       {QStringLiteral("Keep it"), QStringLiteral("soft-cap-keep")}, true);
    const int result = co_await showDialog(dialog);
    // Closing the dialog gives a result other than Accepted, so it counts as not keeping the
    // blocks.
    co_return result == QDialog::Accepted;
}
