#pragma once

#include "views/common.h"
#include "worker/schedule.h"

#include <QJsonObject>
#include <memory>
#include <optional>

class AppState;
class QPushButton;
class ScheduleEditor;

// The main screen's "Service schedule" card: the next time, the editor and Save. It keeps the
// schedule as last read from or saved to the service, and the operator's edits of it until they
// are saved: a reload while there are edits keeps them.
class ScheduleCard : public InfoCard {
    Q_OBJECT
public:
    explicit ScheduleCard(AppState& app, QWidget* parent = nullptr);

    // A result of AppState.getSchedule(): a document becomes the stored schedule (and what the
    // editor shows, unless there are unsaved edits); none keeps what was there, and before any
    // schedule says that loading failed. While a save runs the document waits for its end.
    void setLoaded(std::optional<QJsonObject> document);
    // The schedule editor, once a schedule is loaded, so the screen can bring it into view.
    QWidget* editor() const;
    // The editor holds something the service does not have.
    bool hasUnsavedChanges() const;
    // True when there is nothing unsaved, or the operator chooses to leave it ("schedule-leave-
    // dialog", "schedule-leave-stay" being the default, "schedule-leave-go").
    QCoro::Task<bool> mayLeave();
    // mayLeave of each schedule card under root, for a window about to close.
    static QCoro::Task<bool> mayLeaveAll(QPointer<QWidget> root);

private:
    ScheduleCard(AppState& app, QWidget* body, QWidget* trailing, QWidget* parent);
    void _take(const QJsonObject& document);
    void _refresh();
    QString _tz() const;
    QCoro::Task<> _save();
    QCoro::Task<> _reload();

    AppState& app_;
    QWidget* body_;
    QPushButton* save_;
    QLabel* unsaved_;
    QLabel* loading_;
    QWidget* failed_;
    QLabel* next_;
    QLabel* needsService_;
    QLabel* problem_;
    ScheduleEditor* editor_ = nullptr;
    std::shared_ptr<ServiceSchedule> edited_; // what the editor changes
    ServiceSchedule stored_;                  // as the service has it
    std::optional<QJsonObject> document_;
    std::optional<QJsonObject> pending_; // a load that arrived while a save ran
    bool loadFailed_ = false;
    bool saving_ = false;           // from the long-time question to the reply
    QList<ScheduleBlock> keptLong_; // long blocks the operator chose to keep
};
