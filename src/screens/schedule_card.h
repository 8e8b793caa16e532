#pragma once

#include "views/common.h"
#include "worker/schedule.h"

#include <QJsonObject>
#include <memory>
#include <optional>

class AppState;
class QPushButton;
class ScheduleEditor;

// The main screen's "Service schedule" card: the next time, the editor on the loaded schedule
// and Save. It keeps the schedule as last read from or saved to the service.
class ScheduleCard : public InfoCard {
    Q_OBJECT
public:
    explicit ScheduleCard(AppState& app, QWidget* parent = nullptr);

    // A result of AppState.getSchedule(): a document replaces the loaded schedule, none keeps
    // what was there.
    void setLoaded(std::optional<QJsonObject> document);
    // The schedule editor, once a schedule is loaded, so the screen can bring it into view.
    QWidget* editor() const;

private:
    ScheduleCard(AppState& app, QWidget* body, QPushButton* save, QWidget* parent);
    void _refresh();
    QString _tz() const;
    QCoro::Task<> _save();

    AppState& app_;
    QWidget* body_;
    QPushButton* save_;
    QLabel* loading_;
    QLabel* next_;
    QLabel* needsService_;
    ScheduleEditor* editor_ = nullptr;
    std::shared_ptr<ServiceSchedule> loaded_;
    std::optional<QJsonObject> document_;
};
