/*
 * Builds the collapsible settings tile and keeps its cards in step with the latest inputs. A new
 * set of inputs, a new card maker and the toggle all end in _present, which does nothing until the
 * first opening, then has _build make the cards once and from there updates the same widgets. What
 * arrives earlier is held in members and put in when the cards are made. The card pointers have no
 * value before _build, so code that touches a card must first know that content_ is set.
 */
#include "screens/settings_section.h"

#include "base/json_read.h"
#include "screens/appearance_card.h"
#include "screens/audio_input_card.h"
#include "screens/calvio_card.h"
#include "screens/field_card.h"
#include "screens/help_card.h"
#include "screens/pairing_card.h"
#include "views/common.h"
#include "views/connect_ai_card.h"
#include "views/info_card.h"
#include "views/line_icons.h"
#include "wording/language.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// With an owner address the middle sentence reads "church owner (address) gets them"; without one
// the placeholder becomes empty and it reads "church owner gets them".
QString warningsIntro(const std::optional<QString>& ownerEmail) {
    const QString owner = ownerEmail ? QStringLiteral(" (%1)").arg(*ownerEmail) : QString();
    return QStringLiteral("We email this address when Tessil isn't ready two hours before a "
                          "service, or nothing came through after one. Leave it blank and the "
                          "church owner%1 gets them. An admin can put their own email here "
                          "instead.")
        .arg(owner);
}
} // namespace

SettingsSection::SettingsSection(Actions actions, QWidget* parent)
    : QFrame(parent), actions_(std::move(actions)) {
    setObjectName("settings-section");
    setProperty("card", true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(4);

    toggle_ = new QToolButton(this);
    toggle_->setObjectName("settings-toggle");
    toggle_->setText(QStringLiteral("Settings"));
    toggle_->setCheckable(true);
    toggle_->setAutoRaise(true);
    toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_->setProperty("role", "title-medium");
    QFont title = toggle_->font();
    title.setPointSizeF(title.pointSizeF() * 1.15);
    title.setWeight(QFont::DemiBold);
    toggle_->setFont(title);
    // The function reads the checked state when it is called, so an icon drawn again later gets
    // the chevron for the state of that moment, not the closed one of construction.
    showLineIcon(toggle_, [](const QWidget* widget) {
        return chevronIcon(widget, static_cast<const QToolButton*>(widget)->isChecked());
    });
    pressOnEnter(toggle_);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(toggle_);
    header->addStretch(1);
    outer->addLayout(header);

    // The first opening goes through here too: the button is already checked when _present runs,
    // and that is what lets it build the cards.
    connect(toggle_, &QToolButton::toggled, this, [this](bool open) {
        toggle_->setIcon(chevronIcon(toggle_, open));
        _present();
    });
    // The button is still unchecked, so this call returns before making any card.
    _present();
}

void SettingsSection::present(const Inputs& inputs) {
    inputs_ = inputs;
    _present();
}

// The cards are made the first time the section opens: most runs never open it, and a
// closed section costs the window nothing.
void SettingsSection::_build() {
    content_ = new QWidget(this);
    content_->setObjectName("settings-content");
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(8, 4, 8, cardGap);
    // The layout's spacing skips hidden cards, so a card that does not apply leaves no gap.
    column->setSpacing(cardGap);
    // The cast relies on the constructor having given the section a QVBoxLayout. Added after the
    // header, the content lies below the toggle.
    static_cast<QVBoxLayout*>(layout())->addWidget(content_);

    // The order of the additions from here on is the order on the screen; a place holds the
    // position of a card that may come later or not at all.
    accountPlace_ = _place("settings-account-place", column);
    appearance_ = new AppearanceCard(content_);
    connect(appearance_, &AppearanceCard::modeChosen, this, actions_.setThemeMode);
    column->addWidget(appearance_);
    operator_ = new FieldCard({.id = "operator-card",
                               .title = QStringLiteral("Operator (optional)"),
                               .caption = QStringLiteral("Name"),
                               .fieldId = "operator-name",
                               .saveId = "save-operator",
                               .maxLength = 80},
                              actions_.saveOperator, content_);
    operator_->setIntro(QStringLiteral("Who usually mixes on this %1. Leave it blank if you like "
                                       "— nothing changes.")
                            .arg(computerWord()));
    column->addWidget(operator_);
    warnings_ = new FieldCard({.id = "alert-card",
                               .title = QStringLiteral("Who gets warnings"),
                               .caption = QStringLiteral("Email"),
                               .fieldId = "alert-email",
                               .saveId = "save-alert-email",
                               .email = true},
                              actions_.saveWarningsTo, content_);
    column->addWidget(warnings_);
    audio_ = new AudioInputCard(actions_.audioInputPicker, content_);
    column->addWidget(audio_);

    // The cloud cards share one container, so a single setShown hides them together. Its margins
    // are zero to keep them in line with the cards outside it.
    cloud_ = new QWidget(content_);
    cloud_->setObjectName("settings-cloud");
    cloudColumn_ = new QVBoxLayout(cloud_);
    cloudColumn_->setContentsMargins(0, 0, 0, 0);
    cloudColumn_->setSpacing(cardGap);
    peoplePlace_ = _place("settings-people-place", cloudColumn_);
    computersPlace_ = _place("settings-computers-place", cloudColumn_);
    column->addWidget(cloud_);

    openByItself_ =
        new QCheckBox(QStringLiteral("Open Tessil by itself before each service"), content_);
    openByItself_->setObjectName("open-by-itself");
    // clicked, not toggled: following the state must not store the choice again.
    connect(openByItself_, &QCheckBox::clicked, this, actions_.setOpenByItself);
    column->addWidget(openByItself_);
    openByItselfProblem_ = smallText(QString(), "open-by-itself-problem", content_);
    setTone(openByItselfProblem_, "error");
    openByItselfProblem_->hide();
    column->addWidget(openByItselfProblem_);
    help_ = new HelpCard(actions_.copyDiagnostics, content_);
    column->addWidget(help_);
    calvio_ = new CalvioCard(actions_.saveCalvio, content_);
    column->addWidget(calvio_);
    pairing_ = new PairingCard(actions_.refreshPairing, content_);
    column->addWidget(pairing_);
    // This must come after calvio_ and pairing_ are made, since it fills both with what was loaded
    // while the section had not been opened.
    _applyLoad();
    // The exchange empties the held text, so it is put in once. It also comes before the fillOnce
    // calls, which _present makes after _build returns.
    if (warningsText_)
        warnings_->setText(*std::exchange(warningsText_, std::nullopt));
}

// A place for a card of another area; it shows once it holds one and its rule allows.
QWidget* SettingsSection::_place(const QString& objectName, QVBoxLayout* into) {
    // Made without a parent: adding it to the layout gives it to the widget that layout belongs
    // to. It is hidden before that, so it does not appear along with its parent while it is empty.
    auto* place = new QWidget;
    place->setObjectName(objectName);
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    place->hide();
    into->addWidget(place);
    return place;
}

// Valid only after _build, which makes the places. The switch has no default, so a compiler can
// point out a new Slot without a case; the last return serves only values outside the enum.
QWidget* SettingsSection::_slot(Slot slot) const {
    switch (slot) {
    case Slot::account:
        return accountPlace_;
    case Slot::people:
        return peoplePlace_;
    case Slot::computers:
        return computersPlace_;
    }
    return accountPlace_;
}

// A section that is already open gets its card at once through _present. Once the slot holds a
// card, a new maker is stored but not called.
void SettingsSection::setCard(Slot slot, CardMaker make) {
    makers_[slot] = std::move(make);
    _present();
}

// The place's own layout is the record of whether the card exists. For a people card with the
// cloud on: closed, the count is 0 and nothing is made; on opening the maker runs and the count is
// 1; closed again, the answer stays true and the maker is not called a second time.
bool SettingsSection::_fill(Slot slot, bool wanted) {
    QLayout* place = _slot(slot)->layout();
    const auto maker = makers_.find(slot);
    if (wanted && place->count() == 0 && maker != makers_.end())
        place->addWidget(maker->second());
    return place->count() > 0;
}

void SettingsSection::applyLoad(const std::optional<QJsonObject>& settings,
                                const std::optional<QJsonObject>& pairing) {
    settings_ = settings;
    if (pairing)
        pairingDocument_ = pairing;
    if (content_)
        _applyLoad();
}

// The last load's documents, kept for the cards until they are made.
void SettingsSection::_applyLoad() {
    // With neither a settings document nor a status the Calvio fields are left as they are.
    // _present does not call this, so a later status by itself does not refill them.
    if (settings_)
        calvio_->fill(*settings_, true);
    else if (inputs_.status)
        calvio_->fill(inputs_.status->config(), false);
    pairing_->setDocument(pairingDocument_);
}

// Before the cards exist a second call replaces the held text, so the latest address is the one
// that reaches the card.
void SettingsSection::setWarningsText(const QString& text) {
    if (content_)
        warnings_->setText(text);
    else
        warningsText_ = text;
}

void SettingsSection::_present() {
    // A default status lets the rules below run before the first real one has come.
    const TessilStatus status = inputs_.status.value_or(TessilStatus());
    const bool open = toggle_->isChecked();
    const bool busy = inputs_.busy;
    const bool demo = status.isDemoBoard();
    const bool cloud = isTrue(status.config(), QStringLiteral("cloud"));
    // Only a section that was never opened stops here. One that was opened and closed again goes
    // on through the updates below with open false.
    if (!content_) {
        if (!open)
            return;
        _build();
    }
    setShown(content_, open);

    const bool signIn = inputs_.signInBuild;
    // The card is made only while the section is open, but the place's visibility does not depend
    // on that. The second signIn test is needed because a card made earlier keeps _fill true, and
    // no container hides this place as cloud_ does for the others.
    setShown(accountPlace_, _fill(Slot::account, open && signIn) && signIn);
    appearance_->present(inputs_.themeMode);
    // Without this test the one fill would be made from the default status above instead of from
    // the service's own values.
    if (inputs_.status) {
        operator_->fillOnce(status.operatorName());
        warnings_->fillOnce(status.alertEmail());
    }
    operator_->setBusy(busy);
    warnings_->setBusy(busy);
    warnings_->setIntro(warningsIntro(inputs_.ownerEmail));
    setShown(warnings_, !demo);
    setShown(audio_, !demo);
    // The audio card is told whether it can be seen: false while the section is closed or the demo
    // board runs, even though the card itself still exists.
    audio_->present(open && !demo, inputs_.client);

    setShown(cloud_, cloud);
    _presentAddAi(open && cloud, busy);
    // Once made, these two cards keep their places shown even when the cloud goes off; hiding
    // cloud_ is what takes them off the screen then.
    setShown(peoplePlace_, _fill(Slot::people, open && cloud));
    setShown(computersPlace_, _fill(Slot::computers, open && cloud));

    if (openByItself_->isChecked() != inputs_.openByItself)
        openByItself_->setChecked(inputs_.openByItself);
    const std::optional<QString>& problem = inputs_.openByItselfProblem;
    if (problem)
        setTextIfChanged(
            openByItselfProblem_,
            QStringLiteral("Couldn't set this up on this %1: %2").arg(computerWord(), *problem));
    // Both are needed: a problem is not shown while the switch is off. With no problem the label
    // keeps its former text, but hidden.
    setShown(openByItselfProblem_, inputs_.openByItself && problem.has_value());
    setShown(calvio_, inputs_.devMode && status.calvioBoard());
    calvio_->setBusy(busy);
    setShown(pairing_, inputs_.devMode);
    pairing_->setBusy(busy);
}

// The add-your-AI code is asked for while it can be seen, so the one shown is never stale.
void SettingsSection::_presentAddAi(bool wanted, bool busy) {
    // Unlike the cards in the slots, this one is deleted when the section closes or the cloud goes
    // off, and made afresh next time. The clock is dereferenced here, so it must be set by then.
    if (wanted && !addAi_) {
        addAi_ = new ConnectAiCard(*actions_.clock, actions_.connectLink, actions_.addYourAi, false,
                                   ConnectAiCard::refreshPeriod, "add-ai-this-computer", cloud_);
        // Index 0 puts it above the people and computers places, which _build added long before.
        cloudColumn_->insertWidget(0, addAi_);
    } else if (!wanted && addAi_) {
        // The exchange clears addAi_, so the test below does not reach a deleted card; deleting
        // the widget also takes it out of the layout.
        delete std::exchange(addAi_, nullptr);
    }
    if (addAi_)
        addAi_->useThisComputerButton()->setEnabled(!busy);
}
