/*
 * Shows the result of the setup, with either a handoff for the connector link or a line saying
 * where to find it, and the last option before finishing. present() may run several times: the
 * handoff is created when a link first appears and updated in place after that.
 */
#include "screens/first_run/done_page.h"

#include "screens/first_run/wizard_parts.h"
#include "views/common.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

DonePage::DonePage(UrlOpener opener, QWidget* parent)
    : QWidget(parent), opener_(std::move(opener)) {
    setObjectName("done-page");
    // Kept as a member because present() inserts the handoff into it later.
    column_ = wizard::pageColumn(this);
    summary_ = smallText(QString(), "console-summary", this);
    column_->addWidget(summary_);
    column_->addSpacing(12);
    noLink_ = smallText(QStringLiteral("Your first AI connection is made. Its connector link is "
                                       "under How to connect on the main screen."),
                        "no-link", this);
    column_->addWidget(noLink_); // the handoff goes here, above it, once there is a link
    column_->addSpacing(12);
    openByItself_ = wizard::checkBox(QStringLiteral("Open Tessil by itself before each service"),
                                     "open-by-itself", this);
    // toggled also fires when present() sets the box, so the owner then gets its own value back.
    connect(openByItself_, &QCheckBox::toggled, this, &DonePage::openByItselfChanged);
    column_->addWidget(openByItself_);
    column_->addSpacing(20);
    auto* finish = kindButton(QStringLiteral("Open Tessil"), "finish", "outlined", this);
    connect(finish, &QPushButton::clicked, this, &DonePage::finishPressed);
    wizard::addButtonRow(column_, nullptr, finish);
}

void DonePage::present(const FirstRunModel& model) {
    setTextIfChanged(summary_, model.consoleLine());
    const QString link = model.link();
    if (!link.isEmpty() && !handoff_) {
        handoff_ = new ConnectorHandoff(
            link, false, opener_, [this] { emit linkCopied(); }, this);
        handoff_->setObjectName("connector-handoff");
        // Looking up the line's position puts the handoff directly above it, whatever else the
        // column holds.
        column_->insertWidget(column_->indexOf(noLink_), handoff_);
    } else if (handoff_) {
        handoff_->setLink(link);
    }
    // The line stands in for the link, so it shows only while the link is empty.
    setShown(noLink_, link.isEmpty());
    if (openByItself_->isChecked() != model.openByItself)
        openByItself_->setChecked(model.openByItself);
}

QWidget* DonePage::firstControl() const {
    return openByItself_;
}
