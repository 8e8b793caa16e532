/*
 * Shows the changed terms and lets the operator accept them, put them off or quit. What changes on
 * the screen is set in _present, which runs at the end of construction, whenever the app's state
 * changes and whenever the box is ticked or unticked. _accept waits for the service's answer and,
 * on failure, notes which terms it was about, so that _present can tell whether the message still
 * applies. The state is held by reference and must outlive the screen.
 */
#include "screens/terms_update_screen.h"

#include "app_state/app_state.h"
#include "theme/brand_mark.h"
#include "views/common.h"
#include "views/flow_layout.h"
#include "views/link_offer.h"
#include "views/terms_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TermsUpdateScreen::TermsUpdateScreen(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName("terms-screen");
    QFrame* card = centredCard(this, "terms-update-scroll", "terms-update", 640);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SuiteMarkIcon(26, card));
    auto* title = plainLabel(QStringLiteral("Updated terms"), card);
    title->setObjectName("terms-update-title");
    QFont headline = title->font();
    headline.setPointSizeF(headline.pointSizeF() * 1.5);
    headline.setWeight(QFont::ExtraBold);
    title->setFont(headline);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addSpacing(4);
    auto* intro = plainLabel(
        QStringLiteral("The beta terms changed. Please read them before Tessil carries on."), card);
    intro->setObjectName("terms-update-intro");
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(4);
    auto* audio = plainLabel(QStringLiteral("Until they're accepted, Tessil won't take in audio "
                                            "from the board on this computer."),
                             card);
    audio->setObjectName("terms-update-audio");
    audio->setWordWrap(true);
    column->addWidget(audio);
    column->addSpacing(20);

    terms_ = new TermsBox(280, offeringOpener(state_, this), card);
    connect(terms_, &TermsBox::acceptedChanged, this, &TermsUpdateScreen::_present);
    column->addWidget(terms_);
    column->addSpacing(8);

    auto* buttons = new QWidget(card);
    buttons->setObjectName("terms-update-buttons");
    auto* row = new FlowLayout(buttons, 8, true);
    auto* quit = kindButton(QStringLiteral("Quit Tessil"), "terms-update-quit", "text", buttons);
    connect(quit, &QPushButton::clicked, this, [this] { state_.quitEverything(); });
    row->addWidget(quit);
    auto* later = kindButton(QStringLiteral("Not now"), "terms-update-later", "text", buttons);
    connect(later, &QPushButton::clicked, this, [this] { state_.deferTerms(); });
    row->addWidget(later);
    accept_ = kindButton(QStringLiteral("Accept"), "terms-update-accept", "filled", buttons);
    // The task is dropped here and the coroutine runs on by itself, so it can outlast the screen.
    connect(accept_, &QPushButton::clicked, this, [this] { _accept(); });
    row->addWidget(accept_);
    column->addWidget(buttons);
    failed_ = smallText(QString(), "terms-update-error", card);
    setTone(failed_, "error");
    failed_->setAlignment(Qt::AlignRight);
    failed_->hide();
    column->addSpacing(8);
    column->addWidget(failed_);

    // The first _present comes last because it uses terms_, accept_ and failed_, which must all
    // exist by then.
    connect(&state_, &AppState::changed, this, &TermsUpdateScreen::_present);
    _present();
}

// Without a status the terms are empty, and Accept stays disabled even if the box is ticked.
void TermsUpdateScreen::_present() {
    const std::optional<TessilStatus>& status = state_.status();
    const QString terms = status ? status->terms() : QString();
    // The box gets the current terms first, so that accepted() is then asked about the terms now
    // on show.
    terms_->present(terms, status ? status->termsUrl() : QString());
    accept_->setEnabled(terms_->accepted() && !terms.isEmpty() && !state_.busy());
    // Other terms have come: what failed was about terms no longer on offer.
    setShown(failed_, !failed_->text().isEmpty() && failedFor_ == terms);
}

QCoro::Task<> TermsUpdateScreen::_accept() {
    // The screen may be deleted while the call is awaited; the guard then becomes null, and no
    // member may be touched after that.
    QPointer<TermsUpdateScreen> self(this);
    // Copied before the wait, because a new status may bring other terms while it lasts.
    const QString terms = state_.status() ? state_.status()->terms() : QString();
    // An earlier failure must not stand there during a new attempt. The empty text also keeps
    // _present from showing it again.
    failed_->clear();
    setShown(failed_, false);
    auto accepting = state_.acceptTerms();
    const std::optional<QJsonObject> accepted = co_await std::move(accepting);
    // Success needs nothing here.
    if (!self || accepted)
        co_return;
    // Worded as on the message line, which only the main screen shows.
    failed_->setText(state_.message().value_or(QStringLiteral("Couldn't accept the terms.")));
    // Set before _present, which compares it with the current terms: if others came during the
    // wait, the message stays hidden.
    failedFor_ = terms;
    _present();
    announce(failed_);
}
