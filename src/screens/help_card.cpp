#include "screens/help_card.h"

#include "app_state/app_state.h"
#include "app_state/diagnostics.h"
#include "views/line_icons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

HelpCard::HelpCard(AppState& state, QWidget* parent)
    : InfoCard("diagnostics-card", QStringLiteral("Help"), new QWidget, nullptr, nullptr, parent),
      state_(state) {
    auto* column = bodyColumn(12);
    column->addWidget(smallText(QStringLiteral("If something is wrong, copy these details and "
                                               "paste them into an email to the Tessil team."),
                                "diagnostics-text", body()));
    copy_ = kindButton(QStringLiteral("Copy diagnostics"), "copy-diagnostics", "outlined", body());
    copy_->setIconSize(QSize(16, 16));
    showLineIcon(copy_, copyIcon, 16);
    column->addWidget(copy_, 0, Qt::AlignLeft);
    connect(copy_, &QPushButton::clicked, this, [this] { _copy(); });
}

QCoro::Task<> HelpCard::_copy() {
    QPointer<HelpCard> self(this);
    AppState& state = state_; // the card may go while the report is gathered; the state stays
    copy_->setEnabled(false);
    try {
        auto gathered = collectDiagnostics(state);
        const QString report = co_await std::move(gathered);
        QGuiApplication::clipboard()->setText(report);
        state.say(QStringLiteral("Diagnostics copied — paste them into an email to the Tessil "
                                 "team"));
    } catch (...) {
        state.sayError(std::current_exception());
    }
    if (self)
        copy_->setEnabled(true);
}
