#pragma once

#include "worker/models.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class AppState;
class MessageBanner;
class ModeCard;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ReadinessBanner;
class ReadinessChecking;
class ReadinessListening;
class ReadinessNotices;
class RatingRow;
class ScheduleCard;
class StatusCard;
class TitleChip;

// The everyday window: status, Safe Mode or Control Mode, readiness, schedule and the cards
// of the other areas. It rebuilds in place whenever AppState notifies.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    explicit MainScreen(AppState& state, QWidget* parent = nullptr);

private:
    void _rebuild();
    void _serveRequests(const std::optional<TessilStatus>& status);
    void _presentReadiness(const TessilStatus& status);
    void _scrollIntoView(QWidget* widget);
    QCoro::Task<> _load();
    QCoro::Task<> _confirmArm(TessilStatus status);
    QCoro::Task<> _changeWarnings(TessilStatus status);
    QCoro::Task<> showAudioInputDialog();
    QWidget* _topBar();
    QWidget* _place(const QString& objectName);

    AppState& state_;
    QLabel* glyph_;
    TitleChip* devChip_;
    QStackedWidget* body_;
    QScrollArea* scroll_;
    QWidget* readinessPlace_;
    ReadinessChecking* readinessChecking_ = nullptr;
    ReadinessBanner* readinessBanner_ = nullptr;
    ReadinessNotices* readinessNotices_ = nullptr;
    ReadinessListening* readinessListening_ = nullptr;
    QLabel* demoNote_;
    MessageBanner* banner_;
    QWidget* residentHint_;
    StatusCard* statusCard_;
    QWidget* warnings_;
    QLabel* warningsLine_;
    QPushButton* warningsChange_;
    RatingRow* rating_;
    ModeCard* modeCard_;
    ScheduleCard* scheduleCard_;
};
