/*
 * Lists the notices of a Readiness as dismissable panels, with a line below for those beyond the
 * cap. ReadinessNotices::setReadiness reuses the panels by position and hands each its reason; a
 * panel emits that reason when its open or dismiss button is pressed. Dismissing goes straight to
 * onDismiss_, while opening passes through _open, which shows the steps dialog when the link check
 * refuses the link. A press removes no panel here: panels go only when a later setReadiness brings
 * fewer notices.
 */
#include "views/readiness_notices.h"

#include "views/common.h"
#include "views/list_caps.h"
#include "views/readiness_icon.h"
#include "views/readiness_steps_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ReadinessNoticePanel::ReadinessNoticePanel(QWidget* parent)
    : QFrame(parent), text_(readinessParts::wrapping(this)), open_(new QPushButton(this)),
      dismiss_(new QToolButton(this)) {
    readinessParts::paintPanel(this, "notice");
    text_->setObjectName(QStringLiteral("notice-text"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(new ReadinessIcon(ReadinessIcon::Kind::info, text_, this));
    row->addWidget(text_, 1);
    open_->setProperty("compact", true);
    open_->setProperty("kind", "tonal");
    row->addWidget(open_, 0, Qt::AlignVCenter);
    dismiss_->setText(QStringLiteral("✕"));
    dismiss_->setToolTip(QStringLiteral("Dismiss"));
    // The button's text is a bare symbol, so assistive tools get the word from the tooltip
    // instead.
    dismiss_->setAccessibleName(dismiss_->toolTip());
    dismiss_->setAutoRaise(true);
    row->addWidget(dismiss_, 0, Qt::AlignVCenter);
    connect(open_, &QPushButton::clicked, this, [this] { emit openPressed(reason_); });
    connect(dismiss_, &QToolButton::clicked, this, [this] { emit dismissPressed(reason_); });
}

// Stores the reason before anything else is updated, since both click handlers emit reason_ as it
// stands at the press. The panel and its two buttons are renamed because a reused panel may now
// carry another notice.
void ReadinessNoticePanel::setReason(const ReadinessReason& reason) {
    reason_ = reason;
    const QString code = reason.code();
    readinessParts::setNameIfChanged(this, QStringLiteral("notice-%1").arg(code));
    readinessParts::setNameIfChanged(open_, QStringLiteral("notice-open-%1").arg(code));
    readinessParts::setNameIfChanged(dismiss_, QStringLiteral("notice-dismiss-%1").arg(code));
    setTextIfChanged(text_, reason.text());
    const ReadinessFix fix = reason.fix();
    // Only the presence of a url counts here. The caption below is set even while the button is
    // hidden, so it is right when the button shows again.
    setShown(open_, fix.url().has_value());
    readinessParts::setCaptionIfChanged(open_, fix.label());
}

ReadinessNotices::ReadinessNotices(const Readiness& readiness, ReasonCallback onOpen,
                                   ReasonCallback onDismiss, QWidget* parent)
    : QWidget(parent), onOpen_(std::move(onOpen)), onDismiss_(std::move(onDismiss)),
      panelsLayout_(new QVBoxLayout),
      notShown_(smallText(QString(), QStringLiteral("readiness-notices-not-shown"), this)) {
    setObjectName(QStringLiteral("readiness-notices"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    panelsLayout_->setSpacing(8);
    column->addLayout(panelsLayout_);
    notShown_->hide();
    column->addWidget(notShown_);
    // Needs the layout and notShown_ in place, as it may add panels and fill that label at once.
    setReadiness(readiness);
}

void ReadinessNotices::setReadiness(const Readiness& readiness) {
    const QList<ReadinessReason> notices = readiness.notices();
    setShown(this, !notices.isEmpty());
    readinessParts::syncRows(
        panels_, panelsLayout_, notices.mid(0, shownAtMost::readinessReasons), [this] {
            // Signals are connected where a panel is made, so once per panel; a reused one keeps
            // its connections and a press is not handled twice.
            auto* panel = new ReadinessNoticePanel(this);
            connect(panel, &ReadinessNoticePanel::openPressed, this, &ReadinessNotices::_open);
            connect(panel, &ReadinessNoticePanel::dismissPressed, this,
                    [this](const ReadinessReason& r) {
                        // Calling an empty std::function throws, hence the test.
                        if (onDismiss_)
                            onDismiss_(r);
                    });
            return panel;
        });
    const qsizetype left = notices.size() - shownAtMost::readinessReasons;
    if (left > 0)
        setTextIfChanged(notShown_, notShownText(left));
    setShown(notShown_, left > 0);
}

void ReadinessNotices::_open(const ReadinessReason& reason) {
    if (readinessParts::showsStepsInstead(opens_, reason))
        _showSteps(reason); // and the notice stays
    else if (onOpen_)
        onOpen_(reason);
}

// The reason is a copy because the panel's own may change while the dialog is open. Nothing of
// this object is used after the await, so it may be destroyed meanwhile.
QCoro::Task<> ReadinessNotices::_showSteps(ReadinessReason reason) {
    auto shown = showReadinessSteps(this, reason, false);
    co_await std::move(shown);
}
