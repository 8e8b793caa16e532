#pragma once

#include "base/theme_mode.h"
#include "screens/audio_input_card.h"
#include "screens/calvio_card.h"
#include "screens/help_card.h"
#include "screens/pairing_card.h"
#include "views/connect_ai_card.h"
#include "worker/models.h"

#include <QFrame>
#include <QJsonObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class AppearanceCard;
class FieldCard;
class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The main screen's last item: one collapsible "Settings" tile, closed at first, holding what
// the operator sets once and rarely touches. Its cards show by the rules of the board, the cloud
// and developer mode, each updated in place; nothing is rebuilt for a poll.
class SettingsSection : public QFrame {
    Q_OBJECT
public:
    // The cards of other areas. Each is made the first time the section opens while its rule
    // allows it, since the people and computers cards ask the service for their lists when made.
    enum class Slot {
        account,   // first; shown only in a build with cloud sign-in
        people,    // after the add-your-AI card; shown only while the service's cloud is on
        computers, // after the people card; likewise
    };

    struct Actions {
        std::function<void()> addYourAi; // the add-your-AI flow, for "use this computer instead"
        std::function<void(ThemeMode)> setThemeMode;
        std::function<void(const QString&)> saveOperator;
        std::function<void(const QString&)> saveWarningsTo;
        std::function<void(bool)> setOpenByItself;
        AudioInputCard::PickerMaker audioInputPicker;
        HelpCard::Copy copyDiagnostics;
        CalvioCard::Save saveCalvio;
        PairingCard::Refresh refreshPairing;
        // The add-your-AI code: its clock and where its link comes from.
        Clock* clock = nullptr;
        ConnectAiCard::LinkSource connectLink;
    };
    struct Inputs {
        std::optional<TessilStatus> status = {}; // none before the first
        bool busy = false;
        bool signInBuild = false; // the build has cloud sign-in
        bool devMode = false;
        ThemeMode themeMode = ThemeMode::system;
        std::optional<QString> ownerEmail = {};
        std::shared_ptr<WorkerClient> client = {}; // the service's connection, for the audio input
        bool openByItself = true;
        std::optional<QString> openByItselfProblem = {};
    };

    explicit SettingsSection(Actions actions, QWidget* parent = nullptr);
    // What the section's cards show; it keeps them for its own opening and closing.
    void present(const Inputs& inputs);

    using CardMaker = std::function<QWidget*()>;
    void setCard(Slot slot, CardMaker make);
    // What the main screen's load brought: the settings document fills the Calvio fields (none:
    // the status's config does), a pairing document replaces the one shown (none keeps it).
    void applyLoad(const std::optional<QJsonObject>& settings,
                   const std::optional<QJsonObject>& pairing);
    // The warnings address saved from the main screen's dialog.
    void setWarningsText(const QString& text);

private:
    QWidget* _place(const QString& objectName, QVBoxLayout* into);
    QWidget* _slot(Slot slot) const;
    // Makes the slot's card when it is wanted and not made yet; whether the slot holds one.
    bool _fill(Slot slot, bool wanted);
    void _build();
    void _applyLoad();
    void _present();
    void _presentAddAi(bool wanted, bool busy);

    Actions actions_;
    Inputs inputs_;
    QToolButton* toggle_;
    QWidget* content_ = nullptr; // made at the first opening, with all the cards below
    std::optional<QJsonObject> settings_;
    std::optional<QJsonObject> pairingDocument_;
    std::optional<QString> warningsText_; // saved by the dialog before the cards were made
    QWidget* accountPlace_;
    AppearanceCard* appearance_;
    FieldCard* operator_;
    FieldCard* warnings_;
    AudioInputCard* audio_;
    QWidget* cloud_;
    QVBoxLayout* cloudColumn_;
    ConnectAiCard* addAi_ = nullptr; // while the section is open and the cloud on
    QWidget* peoplePlace_;
    QWidget* computersPlace_;
    QCheckBox* openByItself_;
    QLabel* openByItselfProblem_; // why it is not in place, under the switch

    HelpCard* help_;
    CalvioCard* calvio_;
    PairingCard* pairing_;
    std::map<Slot, CardMaker> makers_;
};
