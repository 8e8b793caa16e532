/*
 * Loads, edits and saves the service schedule while keeping the operator's edits apart from the
 * stored version. Documents enter through setLoaded and _take, which sets the stored copy and
 * replaces the edited one only when it holds no unsaved changes. _refresh then derives the visible
 * widgets and the Save button from that state. A save works on a snapshot, and documents that
 * arrive during it wait in pending_ until it ends.
 */
#include "screens/schedule_card.h"

#include "base/json_read.h"
#include "views/dialogs.h"
#include "views/elided_label.h"
#include "views/info_card.h"
#include "views/schedule_editor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ScheduleCard::ScheduleCard(Actions actions, QWidget* parent)
    : ScheduleCard(std::move(actions), new QWidget, new QWidget, parent) {}

// Delegated to so that the two new widgets have names here: the base class receives them, and the
// card's own labels and buttons are created as their children.
ScheduleCard::ScheduleCard(Actions actions, QWidget* body, QWidget* trailing, QWidget* parent)
    : InfoCard(QStringLiteral("schedule-card"), QStringLiteral("Service schedule"), body, trailing,
               nullptr, parent),
      actions_(std::move(actions)), body_(body),
      save_(new QPushButton(QStringLiteral("Save"), trailing)),
      unsaved_(plainLabel(QStringLiteral("Unsaved changes"), trailing)),
      loading_(plainLabel(QStringLiteral("Loading…"), body)), failed_(new QWidget(body)),
      next_(new ElidedLabel(body)),
      needsService_(plainLabel(QStringLiteral("Add at least one Service time to save."), body)),
      problem_(plainLabel(body)) {
    save_->setObjectName("schedule-save");
    save_->setProperty("kind", "tonal");
    pressOnEnter(save_);
    unsaved_->setObjectName("schedule-unsaved");
    unsaved_->setProperty("role", "small");
    unsaved_->hide();
    auto* saveLine = new QHBoxLayout(trailing);
    saveLine->setContentsMargins(0, 0, 0, 0);
    saveLine->setSpacing(12);
    saveLine->addWidget(unsaved_);
    saveLine->addWidget(save_);

    failed_->setObjectName("schedule-load-failed");
    auto* failedLine = new QHBoxLayout(failed_);
    failedLine->setContentsMargins(0, 0, 0, 0);
    failedLine->setSpacing(12);
    failedLine->addWidget(plainLabel(QStringLiteral("Couldn't load the schedule."), failed_));
    auto* reload = new QPushButton(QStringLiteral("Refresh"), failed_);
    reload->setObjectName("schedule-reload");
    reload->setProperty("kind", "tonal");
    reload->setProperty("compact", true);
    pressOnEnter(reload);
    failedLine->addWidget(reload);
    failedLine->addStretch(1);
    failed_->hide();

    next_->setObjectName("schedule-next");
    for (QLabel* reason : {needsService_, problem_}) {
        reason->setWordWrap(true);
        showAsError(reason);
    }
    needsService_->setObjectName("schedule-needs-service");
    problem_->setObjectName("schedule-problem");
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(loading_);
    column->addWidget(failed_);
    column->addWidget(next_);
    column->addWidget(needsService_);
    column->addWidget(problem_);
    connect(save_, &QPushButton::clicked, this, [this] { _save(); });
    connect(reload, &QPushButton::clicked, this, [this] { _reload(); });
    _refresh();
}

void ScheduleCard::present(const Inputs& inputs) {
    inputs_ = inputs;
    _refresh();
}

void ScheduleCard::setLoaded(std::optional<QJsonObject> document) {
    if (saving_) {
        // During a save the newest document is parked, since taking it now would change the stored
        // copy the save is measured against. A failed load is simply dropped.
        if (document)
            pending_ = std::move(document);
        return;
    }
    if (!document) {
        // A failed load counts only while there is nothing to edit; once a schedule has been
        // taken, it stays in place and the failure line stays hidden.
        loadFailed_ = !edited_;
        _refresh();
        return;
    }
    _take(*document);
}

void ScheduleCard::_take(const QJsonObject& document) {
    // Must be asked before stored_ changes: afterwards an untouched schedule would differ from the
    // new document and pass for an edit.
    const bool keepEdits = hasUnsavedChanges();
    stored_ = ServiceSchedule::fromJson(document);
    document_ = document;
    loadFailed_ = false;
    // A new object, so that the editor takes the stored values into all of its fields.
    if (!keepEdits)
        edited_ = std::make_shared<ServiceSchedule>(stored_);
    _refresh();
}

QWidget* ScheduleCard::editor() const {
    return editor_;
}

bool ScheduleCard::hasUnsavedChanges() const {
    // Text still held in the editor counts too, even while the schedule object itself equals the
    // stored one.
    return edited_ && (*edited_ != stored_ || (editor_ && editor_->holdsUnsavedText()));
}

QCoro::Task<bool> ScheduleCard::mayLeave() {
    if (!hasUnsavedChanges())
        co_return true;
    auto* text = plainLabel(QStringLiteral("The service schedule has changes that aren't saved."));
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    QPointer<QDialog> dialog = questionDialog(
        this, "schedule-leave-dialog", QStringLiteral("Quit without saving?"), text,
        {QStringLiteral("Keep editing"), QStringLiteral("schedule-leave-stay")},
        {QStringLiteral("Quit without saving"), QStringLiteral("schedule-leave-go")}, true);
    const int answer = co_await showDialog(dialog);
    co_return answer == QDialog::Accepted;
}

QCoro::Task<bool> ScheduleCard::mayLeaveAll(QPointer<QWidget> root) {
    if (!root)
        co_return true;
    const QList<ScheduleCard*> cards = root->findChildren<ScheduleCard*>();
    for (const QPointer<ScheduleCard> card : cards) {
        if (!card)
            continue;
        auto asked = card->mayLeave();
        // Cards are asked one after another, and the first refusal ends the walk without asking
        // the rest.
        if (!co_await std::move(asked))
            co_return false;
    }
    co_return true;
}

// The loaded document's time zone wins, then the one from the inputs, and last a plain phrase when
// both are empty.
QString ScheduleCard::_tz() const {
    QString tz = document_ ? asText(*document_, "tz") : QString();
    if (tz.isEmpty())
        tz = inputs_.statusTz;
    return tz.isEmpty() ? QStringLiteral("this computer") : tz;
}

void ScheduleCard::_refresh() {
    if (edited_ && editor_) {
        editor_->setSchedule(edited_, _tz());
    } else if (edited_) {
        editor_ = new ScheduleEditor(
            edited_, [this] { _refresh(); }, _tz(), body_);
        // Index 3 follows the loading, failure and next-time lines, which keeps the editor above
        // the two error lines.
        static_cast<QVBoxLayout*>(body_->layout())->insertWidget(3, editor_);
        editor_->setTabsAfter(save_);
        editor_->show();
    }
    // A demo may be saved without a Service time; otherwise at least one is required.
    const bool needsService = edited_ && !inputs_.demo && !hasService(*edited_);
    const std::optional<QString> problem = editor_ ? editor_->problem() : std::nullopt;
    const bool changed = hasUnsavedChanges();
    // The card's own save counts as busy: another action ending meanwhile ends only its own.
    save_->setEnabled(changed && !edited_->blocks.isEmpty() && !needsService && !problem &&
                      !saving_ && !inputs_.busy);
    // One reason at a time, the editor's problem first. The "nothing changed" text needs a loaded
    // schedule, so it doesn't appear during loading.
    const QString why = problem               ? *problem
                        : needsService        ? needsService_->text()
                        : !changed && edited_ ? QStringLiteral("Nothing has changed since the "
                                                               "last save.")
                                              : QString();
    if (save_->toolTip() != why)
        save_->setToolTip(why);
    setShown(unsaved_, changed);
    setShown(loading_, !edited_ && !loadFailed_);
    setShown(failed_, !edited_ && loadFailed_);
    // Read from the loaded document, not from the edits, so unsaved changes don't move this line.
    const std::optional<QString> next = nextTimeLine(document_);
    if (next)
        setTextIfChanged(next_, *next);
    setShown(next_, next.has_value());
    setShown(needsService_, needsService);
    if (problem)
        setTextIfChanged(problem_, *problem);
    setShown(problem_, problem.has_value());
}

QCoro::Task<> ScheduleCard::_save() {
    const QPointer<ScheduleCard> self(this);
    if (!edited_ || saving_)
        co_return;
    // Set before the first await, so a second click returns early and setLoaded starts parking
    // documents.
    saving_ = true;
    _refresh();
    // A copy, because the operator can go on editing while the question and the request are
    // awaited.
    const ServiceSchedule sent = *edited_;
    // Blocks the service already holds, or that the operator kept, are not asked about again.
    auto asked = editor_->confirmLongBlocks(keptLong_ + stored_.blocks);
    const bool keep = co_await std::move(asked);
    if (!self)
        co_return;
    std::optional<QJsonObject> saved;
    if (keep) {
        // Remembered before the request goes out, so a retry after a failed save doesn't ask about
        // the same blocks again.
        for (const LongBlock& each : longBlocks(sent)) {
            if (!keptLong_.contains(each.block))
                keptLong_.append(each.block);
        }
        QJsonObject document = sent.toJson();
        document.insert(QStringLiteral("confirm_long"), true);
        auto saving = actions_.save(document);
        saved = co_await std::move(saving);
        if (!self)
            co_return;
    }
    saving_ = false;
    // With the sent copy as the stored one, _take can tell later edits from saved ones. If 9:00
    // was changed to 10:00 and sent, an edited schedule still at 10:00 gives way to the answer,
    // while one since moved to 11:00 is kept as unsaved.
    if (saved) {
        // Edits made while the save ran stay; the rest gives way to the schedule as stored.
        stored_ = sent;
        // The save's own answer replaces whatever was parked while it ran.
        pending_.reset();
        _take(*saved);
    } else if (pending_) {
        // The save failed or was declined, so the parked document is taken now; the unsaved edits
        // survive it. The exchange empties pending_ so that it isn't applied twice.
        _take(*std::exchange(pending_, std::nullopt));
    } else {
        _refresh();
    }
}

QCoro::Task<> ScheduleCard::_reload() {
    const QPointer<ScheduleCard> self(this);
    // Clearing the flag first swaps the failure line and its button for "Loading…" until the
    // answer comes; another failure brings them back through setLoaded.
    loadFailed_ = false;
    _refresh();
    auto fetched = actions_.load();
    std::optional<QJsonObject> document = co_await std::move(fetched);
    if (self)
        setLoaded(std::move(document));
}
