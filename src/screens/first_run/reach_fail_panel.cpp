/*
 * Shows that an address could not be reached and offers two ways on. The constructor builds a
 * framed message with a row of two buttons below it, and present() fills in the address and locks
 * or frees the buttons. The panel decides nothing itself: each click goes straight out as
 * retryPressed or continuePressed, and the owner acts on it and calls present() again.
 */
#include "screens/first_run/reach_fail_panel.h"

#include "views/common.h"
#include "wording/language.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The texts on the error panel; its buttons right below, where the theme styles them.
ReachFailPanel::ReachFailPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("reach-fail");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* panel = new QFrame(this);
    panel->setObjectName("reach-fail-panel");
    panel->setProperty("panel", "error");
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(12, 12, 12, 12);
    panelColumn->setSpacing(6);
    text_ = smallText(QString(), "reach-fail-text", panel);
    panelColumn->addWidget(text_);
    // Asked once, while the panel is built: the hint is then either part of the layout for good or
    // absent, and present() never touches it.
    if (hasLocalNetworkPermission())
        panelColumn->addWidget(smallText(QStringLiteral("Also check System Settings → Privacy & "
                                                        "Security → Local Network and make sure "
                                                        "Tessil is allowed."),
                                         "reach-fail-hint", panel));
    column->addWidget(panel);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    retry_ = kindButton(QStringLiteral("Try again"), "reach-retry", "outlined", this);
    connect(retry_, &QPushButton::clicked, this, &ReachFailPanel::retryPressed);
    continueAnyway_ = kindButton(QStringLiteral("Continue anyway"), "reach-continue", "text", this);
    connect(continueAnyway_, &QPushButton::clicked, this, &ReachFailPanel::continuePressed);
    row->addWidget(retry_);
    row->addWidget(continueAnyway_);
    // The stretch takes the spare width, so the two buttons stay together at the left.
    row->addStretch(1);
    column->addLayout(row);
}

void ReachFailPanel::present(const QString& address, bool busy) {
    setTextIfChanged(text_, QStringLiteral("Tessil couldn't reach %1. Check the board is powered "
                                           "on and on the same network as this computer.")
                                .arg(address));
    retry_->setEnabled(!busy);
    continueAnyway_->setEnabled(!busy);
}

void ReachFailPanel::focusRetry() {
    // Qt gives no focus to a disabled button, so present() with `busy` false has to come before
    // this call.
    retry_->setFocus();
}
