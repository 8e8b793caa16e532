#pragma once

#include "views/common.h"
#include "views/info_card.h"
#include "worker/schedule.h"

#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;
class ScheduleEditor;

// The main screen's "Service schedule" card: the next time, the editor and Save. It keeps the
// schedule as last read from or saved to the service, and the operator's edits of it until they
// are saved: a reload while there are edits keeps them.
class ScheduleCard : public InfoCard {
    Q_OBJECT
public:
    // The service's schedule calls; each gives the schedule the service then has, or none when
    // the call failed.
    struct Actions {
        std::function<QCoro::Task<std::optional<QJsonObject>>(QJsonObject)> save;
        std::function<QCoro::Task<std::optional<QJsonObject>>()> load;
    };
    struct Inputs {
        bool demo = false;     // the service runs its demo board, which needs no service time
        QString statusTz = {}; // the status's time zone, for a schedule that names none
        bool busy = false;     // an action of the app's runs
    };

    explicit ScheduleCard(Actions actions, QWidget* parent = nullptr);
    void present(const Inputs& inputs);

    // A result of the load action: a document becomes the stored schedule (and what the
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
    ScheduleCard(Actions actions, QWidget* body, QWidget* trailing, QWidget* parent);
    void _take(const QJsonObject& document);
    void _refresh();
    QString _tz() const;
    QCoro::Task<> _save();
    QCoro::Task<> _reload();

    Actions actions_;
    Inputs inputs_;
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
