#include "screens/schedule_card.h"

#include "app_state.h"
#include "views/schedule_editor.h"
#include "net/json_read.h"

#include <QPushButton>
#include <QVBoxLayout>

ScheduleCard::ScheduleCard(AppState& app, QWidget* parent)
    : ScheduleCard(app, new QWidget, new QPushButton(QStringLiteral("Save")), parent) {}

ScheduleCard::ScheduleCard(AppState& app, QWidget* body, QPushButton* save, QWidget* parent)
    : InfoCard(QStringLiteral("schedule-card"), QStringLiteral("Service schedule"), body, save,
               nullptr, parent),
      app_(app), body_(body), save_(save), loading_(new QLabel(QStringLiteral("Loading…"), body)),
      next_(new QLabel(body)),
      needsService_(new QLabel(QStringLiteral("Add at least one Service time to save."), body)) {
    save_->setObjectName("schedule-save");
    save_->setProperty("kind", "tonal");
    next_->setObjectName("schedule-next");
    needsService_->setObjectName("schedule-needs-service");
    needsService_->setWordWrap(true);
    showAsError(needsService_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(loading_);
    column->addWidget(next_);
    column->addWidget(needsService_);
    connect(save_, &QPushButton::clicked, this, [this] { _save(); });
    connect(&app_, &AppState::changed, this, &ScheduleCard::_refresh);
    _refresh();
}

void ScheduleCard::setLoaded(std::optional<QJsonObject> document) {
    if (!document)
        return;
    // A new object, so that the editor takes the saved values into its minute fields too.
    loaded_ = std::make_shared<ServiceSchedule>(ServiceSchedule::fromJson(*document));
    document_ = std::move(document);
    _refresh();
}

QWidget* ScheduleCard::editor() const {
    return editor_;
}

QString ScheduleCard::_tz() const {
    QString tz = document_ ? asText(*document_, "tz") : QString();
    if (tz.isEmpty() && app_.status())
        tz = app_.status()->scheduleTz();
    return tz.isEmpty() ? QStringLiteral("this computer") : tz;
}

void ScheduleCard::_refresh() {
    const bool demo = app_.status() && app_.status()->isDemoBoard();
    const bool needsService = loaded_ && !demo && !hasService(*loaded_);
    save_->setEnabled(loaded_ && !loaded_->blocks.isEmpty() && !needsService && !app_.busy());
    setShown(loading_, !loaded_);
    const std::optional<QString> next = nextTimeLine(document_);
    if (next)
        setTextIfChanged(next_, *next);
    setShown(next_, next.has_value());
    setShown(needsService_, needsService);
    if (!loaded_)
        return;
    if (editor_) {
        editor_->setSchedule(loaded_, _tz());
    } else {
        editor_ = new ScheduleEditor(
            loaded_, [this] { _refresh(); }, _tz(), body_);
        static_cast<QVBoxLayout*>(body_->layout())->insertWidget(2, editor_);
        editor_->show();
    }
}

QCoro::Task<> ScheduleCard::_save() {
    const QPointer<ScheduleCard> self(this);
    const std::shared_ptr<ServiceSchedule> schedule = loaded_;
    if (!schedule)
        co_return;
    const bool keep = co_await confirmLongBlocks(this, *schedule);
    if (!self || !keep)
        co_return;
    QJsonObject document = schedule->toJson();
    document.insert(QStringLiteral("confirm_long"), true);
    const std::optional<QJsonObject> saved = co_await app_.saveSchedule(document);
    if (!self || !saved)
        co_return;
    setLoaded(saved);
}
