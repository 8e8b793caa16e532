/*
 * Shows a Readiness as a headline over a column of reason rows and routes a press on a row's
 * button to one of three outcomes. setReadiness refills the rows in place; a row only keeps its
 * reason and emits it, and _press picks the board dialog, the steps dialog or the onFix_ callback
 * from the fix's action and link. The two dialog paths are coroutines that resume after the dialog
 * closes, when the banner may be gone or show other reasons, so they take their reason by value.
 */
#include "views/readiness_banner.h"

#include "views/choose_board_dialog.h"
#include "views/common.h"
#include "views/dialogs.h"
#include "views/list_caps.h"
#include "views/readiness_icon.h"
#include "views/readiness_steps_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ReadinessReasonRow::ReadinessReasonRow(QWidget* parent)
    : QWidget(parent), text_(readinessParts::wrapping(this)), fix_(new QPushButton(this)) {
    setProperty("panelRow", true); // on the error panel, its text and button wear the panel's
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(text_, 1);
    fix_->setProperty("compact", true);
    row->addWidget(fix_, 0, Qt::AlignVCenter);
    // reason_ is read at the click, so a reused row sends the reason it shows now.
    connect(fix_, &QPushButton::clicked, this, [this] { emit fixPressed(reason_); });
}

// A row is reused for whichever reason lands at its position, so its object names follow the code
// each time.
void ReadinessReasonRow::setReason(const ReadinessReason& reason) {
    reason_ = reason;
    const QString code = reason.code();
    readinessParts::setNameIfChanged(text_, QStringLiteral("reason-%1").arg(code));
    readinessParts::setNameIfChanged(fix_, QStringLiteral("fix-%1").arg(code));
    setTextIfChanged(text_, reason.text());
    readinessParts::setCaptionIfChanged(fix_, reason.fix().label());
}

ReadinessBanner::ReadinessBanner(const Readiness& readiness, ReasonCallback onFix,
                                 BoardCallback onChooseBoard, QWidget* parent)
    : QFrame(parent), onFix_(std::move(onFix)), onChooseBoard_(std::move(onChooseBoard)),
      headline_(readinessParts::wrapping(this)), rowsLayout_(new QVBoxLayout) {
    setObjectName(QStringLiteral("readiness-banner"));
    readinessParts::paintPanel(this, "error");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    headline_->setObjectName(QStringLiteral("readiness-headline"));
    headline_->setFont(readinessParts::titleFont(headline_->font()));
    top->addWidget(new ReadinessIcon(ReadinessIcon::Kind::warning, headline_, this), 0,
                   Qt::AlignTop); // beside the first line of a long headline
    top->addWidget(headline_, 1);
    column->addLayout(top);
    rowsLayout_->setSpacing(8);
    column->addLayout(rowsLayout_);
    notShown_ = plainLabel(this);
    notShown_->setObjectName(QStringLiteral("readiness-not-shown"));
    notShown_->hide();
    column->addWidget(notShown_);
    // Comes last because setReadiness uses notShown_, which has no value until it is made above.
    setReadiness(readiness);
}

void ReadinessBanner::setReadiness(const Readiness& readiness) {
    setShown(this, readiness.notArmed());
    setTextIfChanged(headline_, readiness.headline());
    const QList<ReadinessReason> reasons = readiness.reasons();
    readinessParts::syncRows(
        rows_, rowsLayout_, reasons.mid(0, shownAtMost::readinessReasons), [this] {
            auto* row = new ReadinessReasonRow(this);
            connect(row, &ReadinessReasonRow::fixPressed, this, &ReadinessBanner::_press);
            return row;
        });
    // Zero or negative when every reason fits: were the cap 3, 5 reasons would leave 2 and 1 would
    // leave -2.
    const qsizetype left = reasons.size() - shownAtMost::readinessReasons;
    if (left > 0)
        setTextIfChanged(notShown_, notShownText(left));
    setShown(notShown_, left > 0);
}

void ReadinessBanner::_press(const ReadinessReason& reason) {
    const QString action = reason.fix().action();
    if (action == QLatin1String("choose_board"))
        _chooseBoard(reason);
    // The microphone fix words its own steps for this computer when its link does not open.
    else if (action == QLatin1String("steps") ||
             (action != QLatin1String("mic_permission") &&
              readinessParts::showsStepsInstead(opens_, reason)))
        _showSteps(reason);
    else if (onFix_)
        onFix_(reason);
}

// The await stands first in the test: it yields false once the banner is gone, so onFix_ is then
// not read from a destroyed object.
QCoro::Task<> ReadinessBanner::_showSteps(ReadinessReason reason) {
    auto shown = showReadinessSteps(this, reason, true);
    if (co_await std::move(shown) && onFix_)
        onFix_(reason);
}

QCoro::Task<> ReadinessBanner::_chooseBoard(ReadinessReason reason) {
    QPointer<ReadinessBanner> self(this);
    const ReadinessFix fix = reason.fix();
    const QList<BoardChoice> choices = fix.choices();
    auto shown = showDialog(new ChooseBoardDialog(fix.label(), choices, this));
    const int answer = co_await std::move(shown);
    // Answers count from 1: with 3 choices, 3 picks choices[2], while 0, a rejected dialog, picks
    // nothing. self is tested before onChooseBoard_ is read, and choices is still the list the
    // dialog was built from, whatever readiness came meanwhile.
    if (self && answer > 0 && answer <= choices.size() && onChooseBoard_)
        onChooseBoard_(choices[answer - 1].console);
}
