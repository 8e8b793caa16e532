/*
 * Lays out the name field, the schedule editor and the "no rehearsal" box, and turns edits into
 * signals. The page does not change the model's name itself: the owner takes the signals, updates
 * the model and calls present(), which works out the hints and whether Next is enabled. The
 * schedule is the exception, as the editor shares it with the owner through a shared pointer.
 */
#include "screens/first_run/campus_page.h"

#include "screens/first_run/wizard_parts.h"
#include "views/common.h"
#include "views/schedule_editor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CampusPage::CampusPage(std::shared_ptr<ServiceSchedule> schedule, QWidget* parent)
    : QWidget(parent) {
    setObjectName("campus-page");
    QVBoxLayout* column = wizard::pageColumn(this);
    campus_ = wizard::field(QStringLiteral("Church / campus name"), "campus", column, this);
    campus_->setPlaceholderText(QStringLiteral("e.g. First Lutheran"));
    campus_->setMaxLength(100); // it also names the console and the campus link
    // textEdited fires for the user's typing only. From then on an empty name shows its error;
    // before it, a fresh page stays quiet.
    connect(campus_, &QLineEdit::textEdited, this, [this](const QString& text) {
        touched_ = true;
        emit nameEdited(text);
    });
    error_ = wizard::errorLine("campus-error", this);
    column->addWidget(error_);
    column->addSpacing(16);
    auto* heading = wizard::sized(plainLabel(QStringLiteral("When do you use the board?"), this),
                                  1.1, QFont::DemiBold);
    heading->setObjectName("sched-heading");
    column->addWidget(heading);
    column->addSpacing(2);
    column->addWidget(smallText(QStringLiteral("Add every rehearsal, sound check and service."),
                                "sched-hint", this));
    column->addSpacing(8);
    // The editor keeps the shared schedule, so scheduleChanged carries no data. The zone text is a
    // placeholder until present() passes the real one.
    editor_ = new ScheduleEditor(
        std::move(schedule), [this] { emit scheduleChanged(); }, QStringLiteral("this computer"),
        this);
    column->addWidget(editor_);
    noRehearsal_ = wizard::checkBox(QStringLiteral("We don't rehearse"), "no-rehearsal", this);
    connect(noRehearsal_, &QCheckBox::toggled, this, &CampusPage::noRehearsalChanged);
    column->addWidget(noRehearsal_);
    column->addSpacing(8);
    needs_ = smallText(QString(), "campus-needs", this);
    column->addWidget(needs_);
    column->addSpacing(20);
    auto* back = kindButton(QStringLiteral("Back"), "campus-back", "text", this);
    connect(back, &QPushButton::clicked, this, &CampusPage::backPressed);
    next_ = kindButton(QStringLiteral("Next"), "campus-next", "filled", this);
    connect(next_, &QPushButton::clicked, this, &CampusPage::nextPressed);
    wizard::submitsTo(campus_, next_);
    editor_->setTabsAfter(campus_);
    wizard::addButtonRow(column, back, next_);
}

// Does not write the name or the tick back into their controls; those hold what the user entered.
void CampusPage::present(const FirstRunModel& model, const QString& tz) {
    editor_->setSchedule(model.schedule, tz.isEmpty() ? QStringLiteral("this computer") : tz);
    const bool named = !model.campusName.trimmed().isEmpty();
    // Set even while the line is hidden, because the explanation for Next below reads its text
    // from here.
    setTextIfChanged(error_, QStringLiteral("Enter the name of your church or campus."));
    setShown(error_, touched_ && !named);
    QString needs;
    // One request at a time: the missing service comes first, and the rehearsal is asked for only
    // once a service exists.
    if (!hasService(*model.schedule))
        needs = QStringLiteral("Add at least one Service time.");
    else if (!model.scheduleOk())
        needs = QStringLiteral("Add a rehearsal or sound check, or tick “We don't rehearse”.");
    setTextIfChanged(needs_, needs);
    setShown(needs_, !needs.isEmpty());
    // A time typed that does not read would otherwise be sent as it was before the edit.
    const std::optional<QString> problem = editor_->problem();
    next_->setEnabled(model.campusOk() && !problem);
    // The reason given for Next follows a fixed order: an unreadable time, then the missing name,
    // then what the schedule needs. With no name and no service, it is the name.
    wizard::explain(next_, problem ? *problem : !named ? error_->text() : needs);
}

QWidget* CampusPage::firstControl() const {
    return campus_;
}

QCoro::Task<bool> CampusPage::confirmLongBlocks(QList<ScheduleBlock> alreadyKept) {
    return editor_->confirmLongBlocks(std::move(alreadyKept));
}
