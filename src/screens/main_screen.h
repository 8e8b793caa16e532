#pragma once

#include "base/clock.h"
#include "screens/account_card.h"
#include "screens/schedule_card.h"
#include "screens/settings_section.h"
#include "worker/cloud_records.h"
#include "worker/models.h"
#include "worker/records.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AppState;
class ComputersCard;
class ConnectionsCard;
class HowToCard;
class MessageBanner;
class ModeCard;
class PageFocus;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class RatingRow;
class ReadinessPanel;
class StatusCard;
class TopBar;

// The everyday window: status, Safe Mode or Control Mode, readiness, schedule and the cards
// of the other areas, in a readable column. It rebuilds in place whenever AppState notifies;
// nothing on it moves or scrolls unless the operator asked. Tab and Enter follow the page.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    explicit MainScreen(AppState& state, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _rebuild();
    // The status card, and a look again when what it says would change by the clock alone.
    void _presentStatus();
    void _serveRequests(const std::optional<TessilStatus>& status);
    void _presentReadiness(const TessilStatus& status);
    void _presentMode(const TessilStatus& status);
    void _tick();
    void _showRemainingTip(const TessilStatus& status, double remainingS);
    void _scrollIntoView(QWidget* widget);
    QCoro::Task<> _load();
    QCoro::Task<> _confirmArm(TessilStatus status);
    QCoro::Task<> _changeWarnings(TessilStatus status);
    QCoro::Task<> showAudioInputDialog();
    void _presentConnections(const TessilStatus& status);
    QCoro::Task<> _addShared();
    QCoro::Task<> _addYourAi();
    QCoro::Task<> _signIn();
    // Asks "Revoke '{name}'?", then revokes a shared or a personal link and reloads.
    QCoro::Task<> _revoke(ConnectionIdentity connection, bool personal);
    QWidget* _place(const QString& objectName);

    AppState& state_;
    TopBar* topBar_;
    QStackedWidget* body_;
    QScrollArea* scroll_;
    QWidget* termsPlace_;
    ReadinessPanel* readiness_;
    QLabel* demoNote_;
    MessageBanner* banner_;
    QWidget* residentHint_;
    StatusCard* statusCard_;
    QWidget* warnings_;
    QLabel* warningsLine_;
    QPushButton* warningsChange_;
    RatingRow* rating_;
    ModeCard* modeCard_;
    ConnectionsCard* connectionsCard_;
    std::optional<QList<AiConnection>> connections_; // none until first loaded
    std::optional<ConnectorInfo> connector_;
    bool revealed_ = false;   // never-used links shown, in both lists
    QString rememberedEmail_; // the address the add-your-AI flow starts with
    ScheduleCard* scheduleCard_;
    HowToCard* howToCard_;
    SettingsSection* settings_;
    QPointer<AccountCard> account_;     // made when the settings first show it
    QPointer<ComputersCard> computers_; // likewise
    PageFocus* focus_ = nullptr;
    // The cards' wiring: what each shows, read from the state, and its intent, to the state.
    void _presentCards();
    void _composeAccountCards();
    SettingsSection::Actions _settingsActions();
    AccountCard::Actions _accountActions();
    void _presentAccount();
    void _openLink(const QString& link);
    Timer tick_;         // the countdown's second, while in Control Mode
    Timer silenceCheck_; // while shown: when the last status grows old, then every second
    std::optional<qint64> tickingFrom_; // when the status it counts on from came
};
