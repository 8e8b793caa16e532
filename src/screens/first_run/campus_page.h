#pragma once

#include "screens/first_run_model.h"

#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ScheduleEditor;

// The wizard's second page: the church's name and when the board is used.
class CampusPage : public QWidget {
    Q_OBJECT
public:
    // The editor works on `schedule`, the wizard's own.
    explicit CampusPage(std::shared_ptr<ServiceSchedule> schedule, QWidget* parent = nullptr);
    // `tz`: the service's time zone; empty when it has none.
    void present(const FirstRunModel& model, const QString& tz);
    QWidget* firstControl() const;
    // Asks about long times where they were typed; yields whether to go on.
    QCoro::Task<bool> confirmLongBlocks(QList<ScheduleBlock> alreadyKept);

signals:
    void nameEdited(const QString& name);
    void noRehearsalChanged(bool on);
    void scheduleChanged();
    void backPressed();
    void nextPressed();

private:
    bool touched_ = false; // the name field was typed in
    QLineEdit* campus_;
    QLabel* error_;
    ScheduleEditor* editor_;
    QCheckBox* noRehearsal_;
    QLabel* needs_;
    QPushButton* next_;
};
