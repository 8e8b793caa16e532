/*
 * Stacks the four readiness views and decides when the whole column shows. The first present with
 * a readiness makes the views through _make; later ones pass the new readiness to each, and the
 * panel then reads back which of them are hidden. Heights are measured before that update and
 * applied after it, so the order inside present matters.
 */
#include "views/readiness_panel.h"

#include "views/common.h"
#include "views/info_card.h"
#include "views/readiness_banner.h"
#include "views/readiness_notices.h"
#include "views/readiness_status.h"

#include <QVBoxLayout>

ReadinessPanel::ReadinessPanel(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("readiness-place"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(cardGap);
    hide();
}

void ReadinessPanel::present(const std::optional<Readiness>& readiness, bool busy) {
    setShown(this, readiness.has_value());
    if (!readiness)
        return;
    // "Checking…" after a fix holds the banner's height, so the page stays where it was.
    int held = 0;
    // Measured before the update hides the banner. A banner 120 high gives "Checking…" a minimum
    // of 120, and the next poll that is still checking reads the 120 back from there; once
    // checking hides, the minimum returns to 0.
    if (banner_ && banner_->isVisible())
        held = banner_->height();
    else if (checking_ && checking_->isVisible())
        held = checking_->minimumHeight();
    // banner_ stands for all four views, since _make creates them together.
    if (!banner_) {
        _make(*readiness);
    } else {
        checking_->setReadiness(*readiness);
        banner_->setReadiness(*readiness);
        notices_->setReadiness(*readiness);
        listening_->setReadiness(*readiness);
    }
    checking_->setMinimumHeight(checking_->isHidden() ? 0 : held);
    banner_->setEnabled(!busy);
    // Each view shows itself only in its state; the panel shows when one of them does.
    const auto views = {static_cast<QWidget*>(checking_), static_cast<QWidget*>(banner_),
                        static_cast<QWidget*>(notices_), static_cast<QWidget*>(listening_)};
    // isHidden tells a view's own state even while the window is not on screen, where isVisible
    // would be false for each of them.
    setShown(this, std::any_of(views.begin(), views.end(),
                               [](QWidget* view) { return !view->isHidden(); }));
}

void ReadinessPanel::_make(const Readiness& readiness) {
    checking_ = new ReadinessChecking(readiness, this);
    banner_ = new ReadinessBanner(readiness, actions_.fix, actions_.chooseBoard, this);
    banner_->setLinkCheck(actions_.opens);
    notices_ = new ReadinessNotices(readiness, actions_.openNotice, actions_.dismissNotice, this);
    notices_->setLinkCheck(actions_.opens);
    listening_ = new ReadinessListening(readiness, this);
    // The order of this list is the order on screen, from top to bottom.
    for (QWidget* view : std::initializer_list<QWidget*>{checking_, banner_, notices_, listening_})
        layout()->addWidget(view);
}
