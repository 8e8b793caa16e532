/*
 * Drives the schedule editor, the card around it and the question about long times through their
 * real widgets, and checks both what the operator sees and the schedule or request that results.
 * Host puts an editor alone in a window and shares its ServiceSchedule, so a typed key can be read
 * back from the data. CardRig adds an AppState, a fake service and a clock that moves when told
 * to: documents go in first, the app starts, then a reload fills the card. Typing depends on
 * keyboard focus, so tests that type first wait for their window to be active.
 */
#include "main_window.h"
#include "screens/card_wiring.h"
#include "screens/main_screen.h"
#include "screens/schedule_card.h"
#include "support/app_rig.h"
#include "support/find.h"
#include "views/list_caps.h"
#include "views/schedule_editor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using Doc = QJsonObject;

// QTest keeps the cells of a data table by meta type, so these structs are declared as such to
// serve as columns. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ServiceSchedule)
Q_DECLARE_METATYPE(ScheduleCard::Inputs)

namespace {

// An editor in a shown window on a schedule of its own, counting the changes it reports.
struct Host {
    // Shared with the editor, which writes edits straight into it; tests read the result here.
    // After setSchedule() with another object this one is no longer the schedule on screen.
    std::shared_ptr<ServiceSchedule> schedule;
    // Counted by the callback the editor holds. Members are destroyed in reverse order, so the
    // window and the editor in it go before this counter and the schedule do.
    int changes = 0;
    QWidget window;
    // A child of window, which deletes it.
    ScheduleEditor* editor;

    // Without an argument the editor starts on a schedule with no blocks. The editor is made last
    // because it takes the schedule, the counter's callback and the window as its parent.
    explicit Host(ServiceSchedule start = {})
        : schedule(std::make_shared<ServiceSchedule>(std::move(start))),
          editor(new ScheduleEditor(
              schedule, [this] { ++changes; }, "Europe/London", &window)) {
        window.show();
        // Activation is a request the window system answers later. Tests that depend on focus
        // therefore still call qWaitForWindowActive() before they type.
        window.activateWindow();
    }
    template <class T = QWidget> T* find(const QString& id) { return control<T>(editor, id); }
    // QAbstractButton::click() does nothing on a disabled button, just like a mouse click, so a
    // switched-off control cannot be pressed by accident here.
    void click(const QString& id) { find<QAbstractButton>(id)->click(); }
    // Asks whether the widget would be visible once the window is, so the answer depends on what
    // the editor hides and not on whether the window has reached the screen yet.
    bool shown(const QString& id) { return find(id)->isVisibleTo(&window); }
    // The host shows the editor again, as it does after every change.
    void rerender() { editor->setSchedule(schedule, "Europe/London"); }
};

// Replaces a field's text key by key, the way the operator types it.
void retype(QLineEdit* field, const QString& text) {
    // Taking the focus also makes the field typed in before lose it, which ends the editing there.
    field->setFocus();
    // With everything selected the first key replaces the old text. An empty text sends no keys at
    // all, so that case deletes the selection with Backspace instead.
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// An error label is named after its field: "sched-row-0-end" has "sched-row-0-end-error". It
// exists while hidden too, so finding it says nothing about whether there is an error.
QLabel* errorOf(QWidget* root, const QString& fieldId) {
    return control<QLabel>(root, fieldId + "-error");
}

// 9:00 to 12:00 on Sunday, starting 30 minutes early and going on 15 minutes after. Its three
// hours are not long enough to raise the question about long times.
const ServiceSchedule sundayOnly{{ScheduleEditor::sundayMorning()}, 30, 15};

// Stands in for a service whose schedule saves take a second.
class SlowSaves : public FakeWorkerClient {
public:
    // Keeps a reference to the clock, which has to outlive this client; in CardRig both belong to
    // the rig.
    explicit SlowSaves(Clock& clock) : clock_(clock) {}
    // The arguments are taken by value, so they live in the coroutine and survive its waits. The
    // base call starts before the sleep: the request is in the call log while its answer is still
    // held back. Other requests, a GET of the schedule among them, pass without delay and can
    // overtake a save.
    QCoro::Task<QJsonObject> call(QByteArray method, QString path, std::optional<JsonBody> body,
                                  std::optional<milliseconds> limit, Shape shape) override {
        const bool slow = method == "POST" && path == "/schedule";
        auto answer = FakeWorkerClient::call(method, path, body, limit, shape); // noted at once
        if (slow) {
            // A second on the rig's clock, not real time: the save hangs until a test advances the
            // clock by 1s. Settling the clock alone does not end it.
            auto wait = clock_.sleep(1s);
            co_await std::move(wait);
        }
        co_return co_await std::move(answer);
    }

private:
    Clock& clock_;
};

// One block as the service writes it: a day code such as "sun" and 24-hour times such as "09:00".
// The editor's fields show the same time as "9:00 AM".
Doc block(const QString& day, const QString& start, const QString& end, const QString& label) {
    return {{"day", day}, {"start", start}, {"end", end}, {"label", label}};
}

// Leaves out the minutes early and after, the time zone and the next block. Tests that look at
// those bring a document of their own.
const Doc sundayDoc{{"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service")}}};

// The schedule card wired to an app state as the main screen wires it.
std::unique_ptr<ScheduleCard> cardOn(AppState& app) {
    // The card lives on the heap, so the plain pointer taken from it below stays good when the
    // unique_ptr is returned to the caller.
    auto card = std::make_unique<ScheduleCard>(scheduleActions(app));
    const auto present = [&app, shown = card.get()] { shown->present(scheduleInputs(app)); };
    // With the card as context object the connection ends when the card is deleted, so the
    // captured pointer is never used afterwards.
    QObject::connect(&app, &AppState::changed, card.get(), present);
    // The signal tells of later changes, so the state as it is now has to be presented once by
    // hand.
    present();
    return card;
}

// The main screen's card on an AppState with a fake service, loaded with a schedule.
struct CardRig {
    // Declared before the card so that the card is destroyed first, while the AppState it is wired
    // to still exists.
    Rig rig;
    std::unique_ptr<ScheduleCard> card;

    // The default status names a console by address, which makes this not a demo board: the rule
    // that a schedule needs a Service time applies.
    explicit CardRig(Doc schedule = sundayDoc,
                     Doc status = {{"state", "ready"}, {"config", Doc{{"console", "ip:10.0.0.5"}}}},
                     bool slowSaves = false) {
        // The slow client goes in before the documents are set and the app is started, so that
        // both work with it.
        if (slowSaves)
            rig.worker->nextClient = std::make_shared<SlowSaves>(rig.clock);
        // Both documents are set before the app starts, so that its requests find them from the
        // beginning.
        rig.service().statusDoc = status;
        rig.service().replies["GET /schedule"] = schedule;
        AppState& app = rig.started();
        card = cardOn(app);
        card->show();
        card->activateWindow();
        reload();
    }
    template <class T = QWidget> T* find(const QString& id) { return control<T>(card.get(), id); }
    // Visible as far as the card decides, whatever the state of the window around it.
    bool shown(const QString& id) { return find(id)->isVisibleTo(card.get()); }
    QPushButton* saveButton() { return find<QPushButton>("schedule-save"); }
    // Null until the card has been given a schedule. The card hands out a more general type, and
    // the cast gives access to schedule() and the rest of the editor.
    ScheduleEditor* editor() { return static_cast<ScheduleEditor*>(card->editor()); }
    // What the main screen does on Refresh: fetch the schedule and hand it to the card.
    void reload() {
        // Two levels: the outer one says whether the request has finished, the inner one whether
        // it brought a document. Both kinds of nothing reach the card as a failed load. The
        // coroutine writes to this local by reference, so settle() has to bring it to its end
        // before the function returns.
        std::optional<std::optional<Doc>> loaded;
        auto load = [&]() -> QCoro::Task<> { loaded = co_await rig.app->getSchedule(); };
        load();
        rig.clock.settle();
        card->setLoaded(loaded.value_or(std::nullopt));
    }
    void save() {
        // Returns once nothing more can happen without time passing or someone answering.
        // Afterwards the save may be finished, waiting in SlowSaves, or waiting at the question
        // about long times.
        saveButton()->click();
        rig.clock.settle();
    }
    // Clicks a dialog's button and lets the save go on: the dialog's end arrives queued.
    void answer(QDialog* dialog, const QString& button) {
        control<QPushButton>(dialog, button)->click();
        // The order matters: the save goes on when the dialog's end is delivered, and only then is
        // there a request for the clock to settle.
        QCoreApplication::processEvents();
        rig.clock.settle();
    }
    // The bodies of the schedule saves sent so far.
    QList<Doc> saves() {
        // A call is logged as method, path and body with spaces between. "POST /schedule " is 15
        // characters long, so mid(15) is the JSON body. The space at the end of the prefix keeps
        // out longer paths that start the same way.
        QList<Doc> bodies;
        for (const QString& call : rig.service().calls) {
            if (call.startsWith("POST /schedule "))
                bodies << QJsonDocument::fromJson(call.mid(15).toUtf8()).object();
        }
        return bodies;
    }
    // Save is off and the card says why.
    void checkRefused(const QString& reason) {
        // A failed check in here returns from this helper alone. The test is marked as failed, but
        // the calling slot runs on.
        QVERIFY(!saveButton()->isEnabled());
        QCOMPARE(saveButton()->toolTip(), reason);
        QVERIFY(shown("schedule-problem"));
        QCOMPARE(find<QLabel>("schedule-problem")->text(), reason);
    }
};

// A visible label with this text under root.
bool shownText(QWidget* root, const QString& text) {
    // findChildren() goes through the whole tree and returns hidden labels too. Without the
    // visibility check a note that is merely hidden would count as shown.
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
        return label->text() == text && label->isVisibleTo(root);
    });
}

// The placeholder takes the text exactly as it stands in the field, so the operator recognises
// what to correct.
const QString timeProblem = "“%1” isn’t a time. Type it like 9:30 AM to save.";
const QString emptyProblem = "Fill in every start and end time to save.";

} // namespace

// QTest runs the private slots one after another, and a slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row. Every test builds its own widgets,
// so nothing carries over from one to the next.
class TestScheduleEditor : public QObject {
    Q_OBJECT
private slots:
    // The block starts out as Sunday 09:00 to 12:00 and the text goes into its end field. Where a
    // text cannot be read, "end" is therefore the old 12:00 and "left" is the text unchanged.
    void typedTimes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("end");     // the block's end afterwards
        QTest::addColumn<QString>("left");    // the field's text after leaving it
        QTest::addColumn<QString>("problem"); // empty: none
        // A bare hour reads as morning. The end now lies before the 09:00 start, which is taken as
        // running past midnight and is no problem.
        QTest::newRow("7") << "7"
                           << "07:00"
                           << "7:00 AM"
                           << "";
        QTest::newRow("9:30 p.m.") << "9:30 p.m."
                                   << "21:30"
                                   << "9:30 PM"
                                   << "";
        // Twelve with pm is noon, so the hour stays 12 and is not moved on by another twelve.
        QTest::newRow("12pm") << "12pm"
                              << "12:00"
                              << "12:00 PM"
                              << "";
        // One digit after the colon is not completed to 7:07 or 7:70. The first key alone did read
        // as 07:00, so this row also shows the block going back to 12:00.
        QTest::newRow("7:7") << "7:7"
                             << "12:00"
                             << "7:7" << timeProblem.arg("7:7");
        // The first key read as 2 o'clock; once the text does not read, the block has its
        // time back.
        QTest::newRow("25:00") << "25:00"
                               << "12:00"
                               << "25:00" << timeProblem.arg("25:00");
        QTest::newRow("noon") << "noon"
                              << "12:00"
                              << "noon" << timeProblem.arg("noon");
        // An empty field has its own wording, since there is no text to quote.
        QTest::newRow("empty") << ""
                               << "12:00"
                               << "" << emptyProblem;
    }
    void typedTimes() {
        QFETCH(QString, typed);
        QFETCH(QString, end);
        QFETCH(QString, left);
        QFETCH(QString, problem);
        Host host(sundayOnly);
        // Without an active window setFocus() does not give the field real focus, and the checks
        // on leaving it would mean nothing.
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        auto* field = host.find<QLineEdit>("sched-row-0-end");
        QCOMPARE(field->text(), QString("12:00 PM"));
        const bool valid = problem.isEmpty();

        retype(field, typed);
        // Checked while the field still has the focus: the schedule already follows, but the text
        // is not yet put in clock form. For "7" that is 07:00 in the block and "7" in the field.
        QCOMPARE(host.schedule->blocks[0].end, end);
        QCOMPARE(field->text(), typed);
        QCOMPARE(host.shown("sched-row-0-end-error"), !valid);
        // The label's wording does not depend on the text; it is there even while the label is
        // hidden.
        QCOMPARE(errorOf(host.editor, "sched-row-0-end")->text(), QString("e.g. 9:30 AM"));
        // problem() is empty when nothing stops a save. Turning that into an empty string lets the
        // table write "" for none.
        QCOMPARE(host.editor->problem().value_or(QString()), problem);
        // True while a field holds text that did not make it into the schedule.
        QCOMPARE(host.editor->holdsUnsavedText(), !valid);
        QVERIFY(host.changes > 0); // the host hears of the schedule and of what it would say

        // Passes the very same schedule object, which is what tells the editor to leave the fields
        // alone.
        host.rerender();
        QCOMPARE(field->text(), typed);
        // Moving the focus ends the editing. A text that reads is rewritten, "9:30 p.m." to "9:30
        // PM", and one that does not is left for the operator to correct.
        host.find("sched-row-0-start")->setFocus();
        QCOMPARE(field->text(), left);
        // Neither a re-render nor another look at the same schedule rewrites what stayed.
        host.rerender();
        QCOMPARE(field->text(), left);
        QCOMPARE(host.shown("sched-row-0-end-error"), !valid);

        // Fixing it clears the hint and the problem.
        retype(field, "1:30 pm");
        // From 12 on the hours are counted through: 1:30 pm is stored as 13:30.
        QCOMPARE(host.schedule->blocks[0].end, QString("13:30"));
        QVERIFY(!host.shown("sched-row-0-end-error"));
        QCOMPARE(host.editor->problem(), std::nullopt);
        QVERIFY(!host.editor->holdsUnsavedText());
    }

    // Two fields are prepared: the end holds "9:6", which does not read, and the start holds "9",
    // which reads as 09:00 and keeps the focus.
    void anotherScheduleFillsTheFields() {
        Host host(sundayOnly);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        auto* start = host.find<QLineEdit>("sched-row-0-start");
        auto* end = host.find<QLineEdit>("sched-row-0-end");
        retype(end, "9:6");
        retype(start, "9");
        // A focused field that already reads as the new value keeps what is being typed.
        auto same = std::make_shared<ServiceSchedule>(sundayOnly);
        // Equal values in a different object, unlike rerender(). The unreadable "9:6" belonged to
        // the old schedule, so it gives way to 12:00 PM and its error goes. "9" stays because it
        // already means the new 09:00.
        host.editor->setSchedule(same, "UTC");
        QCOMPARE(start->text(), QString("9"));
        QCOMPARE(end->text(), QString("12:00 PM"));
        QVERIFY(!host.shown("sched-row-0-end-error"));
        // Otherwise the new values go in.
        host.editor->setSchedule(std::make_shared<ServiceSchedule>(ServiceSchedule{
                                     {{"sun", "10:00", "11:00", "Service"}}, 30, 15}),
                                 "UTC");
        // "9" no longer matches 10:00, so even the focused field is filled again, and it keeps the
        // focus while that happens.
        QCOMPARE(start->text(), QString("10:00 AM"));
        QCOMPARE(end->text(), QString("11:00 AM"));
        QVERIFY(start->hasFocus());
    }

    void addsUpToFourteenBlocks() {
        Host host;
        QVERIFY(host.shown("sched-empty"));
        host.click("sched-preset-sunday");
        host.click("sched-preset-midweek");
        // value() returns a default block when the index is past the end, so a missing block shows
        // up as a failed comparison and not as an access out of range.
        QCOMPARE(host.schedule->blocks.value(0), ScheduleEditor::sundayMorning());
        QCOMPARE(host.schedule->blocks.value(1), ScheduleEditor::midweekRehearsal());
        QVERIFY(!host.shown("sched-empty"));
        auto* add = host.find<QPushButton>("sched-add");
        QVERIFY(!host.shown("sched-cap"));
        // Ends because the button switches itself off. The two presets already count, so twelve
        // clicks bring the schedule to fourteen.
        while (add->isEnabled())
            add->click();
        QCOMPARE(host.schedule->blocks.size(), ScheduleEditor::maxBlocks);
        // "Add" appends a default block, whatever the presets before it were.
        QCOMPARE(host.schedule->blocks.last(), ScheduleBlock());
        // One report for each block added, two from the presets and twelve from the button.
        QCOMPARE(host.changes, ScheduleEditor::maxBlocks);
        // Rows are numbered from 0, so the fourteenth is 13.
        QVERIFY(host.find("sched-row-13"));
        // Off, and saying why.
        QVERIFY(host.shown("sched-cap"));
        QCOMPARE(host.find<QLabel>("sched-cap")->text(),
                 QString("A schedule holds at most 14 times."));
        QCOMPARE(add->toolTip(), QString("A schedule holds at most 14 times."));
        // The midweek preset stays enabled at the cap, unlike the add button. Clicking a preset
        // then adds nothing and reports no change.
        host.click("sched-preset-sunday");
        QVERIFY(host.find<QPushButton>("sched-preset-midweek")->isEnabled());
        host.click("sched-preset-midweek");
        QCOMPARE(host.schedule->blocks.size(), ScheduleEditor::maxBlocks);
        QCOMPARE(host.changes, ScheduleEditor::maxBlocks);

        host.click("sched-remove-0");
        QCOMPARE(host.schedule->blocks.size(), ScheduleEditor::maxBlocks - 1);
        // Removing the first block moves the midweek rehearsal up from place 1 to place 0, and the
        // row names follow.
        QCOMPARE(host.schedule->blocks.value(0), ScheduleEditor::midweekRehearsal());
        QVERIFY(add->isEnabled());
        QVERIFY(!host.shown("sched-cap"));
        // The row is looked up with findChild() because it is meant to be missing, and findChild()
        // returns null for that.
        QVERIFY(!host.editor->findChild<QWidget*>("sched-row-13"));
        QCOMPARE(host.find<QComboBox>("sched-row-0-type")->currentText(), QString("Rehearsal"));
    }

    // A schedule from the service with more times than are shown keeps them all; the rows stop
    // at the cap with a line counting the rest, and a poll that brings the same keeps the rows.
    void longSchedulesAreCapped_data() {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("notShown");
        QTest::newRow("a few") << 3 << 3 << "";
        // Exactly fifty still fit, so the line counting the rest stays away. It appears from the
        // first block that has no row.
        QTest::newRow("at the cap") << 50 << 50 << "";
        QTest::newRow("far over") << 3000 << 50 << "2950 more not shown";
    }
    void longSchedulesAreCapped() {
        QFETCH(int, blocks);
        // The hour is i % 24, so the list repeats itself after 24 blocks. That does not matter
        // here, where the test counts blocks and rows and saves nothing.
        QJsonArray list;
        for (int i = 0; i < blocks; ++i)
            list.append(block("sun", QString("%1:00").arg(i % 24, 2, 10, QChar('0')),
                              QString("%1:30").arg(i % 24, 2, 10, QChar('0')), "Service"));
        CardRig r(Doc{{"blocks", list}});
        // Neither the limit of 14 for adding nor the 50 rows shown may shorten a loaded schedule,
        // since a save sends back what the editor holds.
        QCOMPARE(r.editor()->schedule()->blocks.size(), blocks);
        // Anchored at both ends, the pattern matches the rows themselves, "sched-row-0", and not
        // the controls in them, such as "sched-row-0-end".
        const QList<QWidget*> rows =
            r.card->findChildren<QWidget*>(QRegularExpression("^sched-row-\\d+$"));
        QTEST(int(rows.size()), "rows");
        QFETCH(QString, notShown);
        QCOMPARE(r.shown("sched-not-shown"), !notShown.isEmpty());
        if (!notShown.isEmpty())
            QCOMPARE(r.find<QLabel>("sched-not-shown")->text(), notShown);
        r.reload();
        // Compares the widgets' addresses in order: the same rows have to be there, not new ones
        // that look alike. New rows would lose the focus and whatever was being typed.
        QCOMPARE(r.card->findChildren<QWidget*>(QRegularExpression("^sched-row-\\d+$")), rows);
    }

    void removingARowKeepsTheOthersTyping() {
        Host host(ServiceSchedule{{ScheduleEditor::sundayMorning(),
                                   ScheduleEditor::midweekRehearsal(),
                                   {"fri", "19:00", "20:00", "Sound check"}},
                                  30,
                                  15});
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        // "noon" does not read, so it exists in the field and not in the block. Rebuilding the
        // rows from the schedule would lose it.
        retype(host.find<QLineEdit>("sched-row-1-end"), "noon");
        host.click("sched-remove-0");
        // The rows move up with their blocks and take the names of their new places.
        QCOMPARE(host.find<QLineEdit>("sched-row-0-end")->text(), QString("noon"));
        QVERIFY(host.shown("sched-row-0-end-error"));
        // The day shows that it is the rehearsal's row that moved up, and not just its text.
        QVERIFY(host.find<QPushButton>("sched-row-0-wed")->isChecked());
        QCOMPARE(host.find<QLineEdit>("sched-row-1-start")->text(), QString("7:00 PM"));
        QVERIFY(!host.shown("sched-row-1-end-error"));
        QVERIFY(!host.editor->findChild<QWidget*>("sched-row-2"));
        // The problem is still reported after the move, as the text that causes it is still there.
        QCOMPARE(host.editor->problem(), std::optional(timeProblem.arg("noon")));
    }

    void blocksListedTwiceAreRefused() {
        Host host;
        host.click("sched-preset-sunday");
        host.click("sched-preset-midweek");
        host.click("sched-preset-sunday");
        // The first of two equal blocks carries no mark; the repeat further down does.
        QVERIFY(!host.shown("sched-row-0-duplicate"));
        QVERIFY(host.shown("sched-row-2-duplicate"));
        QCOMPARE(host.find<QLabel>("sched-row-2-duplicate")->text(),
                 QString("Listed twice — change or remove one."));
        QCOMPARE(host.editor->problem(),
                 std::optional<QString>("Sunday 9:00 AM – 12:00 PM is listed twice. Change or "
                                        "remove one to save."));
        // One differing part is enough. On Monday the block is no longer the same as row 0, so the
        // mark and the problem both go.
        host.click("sched-row-2-mon");
        QVERIFY(!host.shown("sched-row-2-duplicate"));
        QCOMPARE(host.editor->problem(), std::nullopt);
    }

    // Overlapping times are pointed out on the later row; they can still be saved.
    void overlappingTimesAreNoted() {
        Host host;
        host.click("sched-preset-sunday");
        host.click("sched-add"); // Sunday 9 to 12 again: listed twice, not an overlap
        QVERIFY(host.shown("sched-row-1-duplicate"));
        QVERIFY(!host.shown("sched-row-1-overlap"));
        // 10:30 to 12:00 lies inside row 0's 9:00 to 12:00. The blocks now differ, so the mark for
        // a repeat makes way for the one for an overlap.
        retype(host.find<QLineEdit>("sched-row-1-start"), "10:30");
        QVERIFY(!host.shown("sched-row-1-duplicate"));
        QVERIFY(host.shown("sched-row-1-overlap"));
        QVERIFY(!host.shown("sched-row-0-overlap"));
        QCOMPARE(host.find<QLabel>("sched-row-1-overlap")->text(),
                 QString("Overlaps Sunday 9:00 AM – 12:00 PM — check the times."));
        // Unlike a repeat, an overlap gives no reason to refuse the save.
        QCOMPARE(host.editor->problem(), std::nullopt);
        host.click("sched-row-1-mon");
        QVERIFY(!host.shown("sched-row-1-overlap"));
    }

    // Only a block listed again is a problem, named at its first repeat in the list's order;
    // times that overlap, touch or run past midnight are not, and the rows say which repeat.
    void repeatedBlocksAreFound_data() {
        QTest::addColumn<QList<ScheduleBlock>>("blocks");
        QTest::addColumn<QString>("problem"); // empty: none
        // Row numbers, counted from 0, that have to carry the mark. The first block of a group of
        // equals is not among them.
        QTest::addColumn<QList<int>>("repeatRows");
        const ScheduleBlock sunday = ScheduleEditor::sundayMorning();
        const ScheduleBlock wednesday = ScheduleEditor::midweekRehearsal();
        // Its end is earlier than its start, so it runs into Sunday morning and covers the 00:00
        // to 00:30 block used with it below.
        const ScheduleBlock lateNight{"sat", "23:00", "01:00", "Rehearsal"};
        const QString twice = "%1 is listed twice. Change or remove one to save.";
        QTest::newRow("overlapping")
            << QList<ScheduleBlock>{sunday, {"sun", "10:30", "12:00", "Service"}} << ""
            << QList<int>{};
        QTest::newRow("touching") << QList<ScheduleBlock>{sunday,
                                                          {"sun", "12:00", "13:00", "Service"}}
                                  << "" << QList<int>{};
        QTest::newRow("across midnight")
            << QList<ScheduleBlock>{lateNight, {"sun", "00:00", "00:30", "Sound check"}} << ""
            << QList<int>{};
        // The kind is part of what makes a block: same day and same times with another label are
        // two blocks.
        QTest::newRow("the same times, another kind")
            << QList<ScheduleBlock>{sunday, {"sun", "09:00", "12:00", "Rehearsal"}} << ""
            << QList<int>{};
        QTest::newRow("identical") << QList<ScheduleBlock>{sunday, sunday}
                                   << twice.arg("Sunday 9:00 AM – 12:00 PM") << QList<int>{1};
        QTest::newRow("identical across midnight")
            << QList<ScheduleBlock>{sunday, lateNight, lateNight}
            << twice.arg("Saturday 11:00 PM – 1:00 AM") << QList<int>{2};
        // Both later copies are marked, while the message still speaks of twice and names the
        // block once.
        QTest::newRow("three times") << QList<ScheduleBlock>{sunday, sunday, sunday}
                                     << twice.arg("Sunday 9:00 AM – 12:00 PM") << QList<int>{1, 2};
        // Sunday sorts first, but Wednesday is repeated first.
        QTest::newRow("the first repeat in the list")
            << QList<ScheduleBlock>{wednesday, sunday, wednesday, sunday}
            << twice.arg("Wednesday 6:30 PM – 8:30 PM") << QList<int>{2, 3};
        // Sixty different blocks: the 24 hours come first as Service, then as Rehearsal, then
        // twelve of them as Sound check. The copy of number 3, 03:00 to 03:30, becomes number 60.
        // That is past the 50 rows shown, so no row can be marked and problem() alone has to tell.
        QList<ScheduleBlock> hidden;
        for (int i = 0; i < 60; ++i)
            hidden << ScheduleBlock{"mon", QString("%1:00").arg(i % 24, 2, 10, QChar('0')),
                                    QString("%1:30").arg(i % 24, 2, 10, QChar('0')),
                                    i < 24   ? "Service"
                                    : i < 48 ? "Rehearsal"
                                             : "Sound check"};
        hidden << hidden[3];
        QTest::newRow("repeated past the shown rows")
            << hidden << twice.arg("Monday 3:00 AM – 3:30 AM") << QList<int>{};
    }
    void repeatedBlocksAreFound() {
        QFETCH(QList<ScheduleBlock>, blocks);
        Host host(ServiceSchedule{blocks, 30, 15});
        QTEST(host.editor->problem().value_or(QString()), "problem");
        QFETCH(QList<int>, repeatRows);
        // Stops at the number of rows shown, as blocks past that have no row to look up.
        for (int i = 0; i < std::min<int>(blocks.size(), shownAtMost::scheduleTimes); ++i)
            QCOMPARE(host.shown(QString("sched-row-%1-duplicate").arg(i)), repeatRows.contains(i));
    }

    // A hostile service's thousands of times: the editor opens, edits and tells what stops a
    // save without comparing every block with every other.
    void thousandsOfBlocksStayWorkable() {
        // Seven blocks share a minute, one for each day, so the 3000 are all different. They all
        // end at 23:59, so the blocks of one day all overlap, which is the costly case for a
        // search that compares pairs.
        QList<ScheduleBlock> blocks;
        for (int i = 0; i < 3000; ++i) {
            const int minute = i / 7;
            blocks << ScheduleBlock{dayCodes().at(i % 7),
                                    QString("%1:%2")
                                        .arg(minute / 60 % 20, 2, 10, QChar('0'))
                                        .arg(minute % 60, 2, 10, QChar('0')),
                                    "23:59", "Service"};
        }
        // The repeat comes last, far beyond the visible rows, so finding it takes a look at the
        // whole list. Number 2000 has minute 285, a start of 04:45.
        blocks << blocks[2000];
        Host host(ServiceSchedule{blocks, 30, 15});
        const QString twice = "%1 is listed twice. Change or remove one to save.";
        QCOMPARE(host.editor->problem(), std::optional(twice.arg(blockName(blocks[2000]))));
        host.click("sched-row-0-sun"); // an edit, though it changes nothing, syncs the rows
        QCOMPARE(host.editor->problem(), std::optional(twice.arg(blockName(blocks[2000]))));
        // A copy is changed, not the schedule on screen, so that setSchedule() receives another
        // object and takes it as a new schedule.
        auto other = std::make_shared<ServiceSchedule>(*host.schedule);
        other->blocks.removeLast();
        host.editor->setSchedule(other, "Europe/London");
        QCOMPARE(host.editor->problem(), std::nullopt);
        // 3000 blocks are left after the repeat is gone, and 50 of them have rows.
        QCOMPARE(host.find<QLabel>("sched-not-shown")->text(), QString("2950 more not shown"));
    }

    // Asked about thousands of long times, the dialog names as many as the editor shows and
    // counts the rest.
    void theLongBlockQuestionIsCapped() {
        ServiceSchedule schedule;
        // The same days and times but another kind. None of them equals a block in the schedule,
        // so none takes a block out of the question.
        QList<ScheduleBlock> kept; // as many other times kept before
        for (int i = 0; i < 3000; ++i) {
            // Taking the hour modulo 20 makes 19:59 the latest start. With an end at 23:59 even
            // the shortest block lasts four hours, and so all 3000 are long.
            const QString start =
                QString("%1:%2").arg(i / 60 % 20, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0'));
            schedule.blocks << ScheduleBlock{dayCodes().at(i % 7), start, "23:59", "Service"};
            kept << ScheduleBlock{dayCodes().at(i % 7), start, "23:59", "Rehearsal"};
        }
        QWidget context;
        context.show();
        std::optional<bool> result;
        // The coroutine reaches its locals through the lambda's captures, which live in the lambda
        // object. It is therefore kept in a named variable that lasts until the answer has
        // arrived.
        auto ask = [&]() -> QCoro::Task<> {
            result = co_await confirmLongBlocks(&context, schedule, kept);
        };
        ask();
        // Found without waiting: the coroutine runs at once and up to its first wait, and by then
        // the dialog is open.
        QDialog* dialog = openDialog("soft-cap-dialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChildren<QLabel*>("soft-cap-text").size(), shownAtMost::scheduleTimes);
        QCOMPARE(control<QLabel>(dialog, "soft-cap-not-shown")->text(),
                 QString("2950 more not shown"));
        control<QPushButton>(dialog, "soft-cap-keep")->click();
        // The click's result reaches the coroutine through the event loop, so the check has to be
        // repeated until it holds.
        QTRY_COMPARE(result, std::optional(true));
    }

    // A row breaks only between its groups, the days standing alone when it does not fit.
    void rowsBreakBetweenWholeGroups_data() {
        // The width under test is one of two measured widths plus "more" pixels. Measuring keeps
        // the test independent of fonts and styles, and the rows at -1 and 0 sit on both sides of
        // the exact point where the row becomes one line.
        QTest::addColumn<QString>("wide"); // as the days, or as one line
        QTest::addColumn<int>("more");     // than that
        QTest::newRow("as the days") << "days" << 0;
        QTest::newRow("the days and a little") << "days" << 120;
        QTest::newRow("the days and a lot") << "days" << 260;
        QTest::newRow("just short of one line") << "line" << -1;
        QTest::newRow("one line") << "line" << 0;
        QTest::newRow("wide") << "line" << 300;
    }
    void rowsBreakBetweenWholeGroups() {
        QFETCH(QString, wide);
        QFETCH(int, more);
        Host host;
        auto* column = new QVBoxLayout(&host.window);
        // Without margins the editor is as wide as the window, so the width set on the window is
        // the width the row has to fit.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(host.editor);
        host.click("sched-preset-sunday");
        // The controls of a group share a parent widget, whose size hint is the width the group
        // needs.
        const auto groupOf = [&host](const QString& id) { return host.find(id)->parentWidget(); };
        const int days = groupOf("sched-row-0-sun")->sizeHint().width();
        // Three groups side by side with two gaps of 12 between them.
        const int oneLine = days + groupOf("sched-row-0-start")->sizeHint().width() +
                            groupOf("sched-row-0-type")->sizeHint().width() + 2 * 12;
        const int width = (wide == "days" ? days : oneLine) + more;
        // Takes away any minimum set on the window, which could otherwise keep it wider than the
        // narrow cases ask for.
        host.window.setMinimumWidth(0);
        host.window.resize(width, 400);
        QTRY_COMPARE(host.editor->width(), width);
        // Lets layout requests still waiting in the queue run before positions are measured.
        QCoreApplication::processEvents();
        // Measured from the editor's corner. The controls have different parents, so their own y
        // values could not be compared.
        const auto top = [&host](const QString& id) {
            return host.find(id)->mapTo(host.editor, QPoint()).y();
        };
        // Controls of different heights centred on a line have different tops, so those are
        // compared by their middles.
        const auto middle = [&host](const QString& id) {
            QWidget* widget = host.find(id);
            return widget->mapTo(host.editor, QPoint(0, widget->height() / 2)).y();
        };
        const int daysTop = top("sched-row-0-sun");
        for (const QString& code : dayCodes())
            QCOMPARE(top("sched-row-0-" + code), daysTop);
        QCOMPARE(top("sched-row-0-end"), top("sched-row-0-start"));
        QCOMPARE(middle("sched-remove-0"), middle("sched-row-0-type"));
        if (width >= oneLine) {
            QCOMPARE(middle("sched-row-0-start"), middle("sched-row-0-sun"));
            QCOMPARE(middle("sched-row-0-type"), middle("sched-row-0-sun"));
        } else {
            // The days alone above; the kind never trails under them by itself.
            QVERIFY(top("sched-row-0-start") > daysTop);
            QVERIFY(top("sched-row-0-type") > daysTop);
        }
        // Maps the button's right edge, not its corner: nothing may stick out past the width
        // available.
        QWidget* remove = host.find("sched-remove-0");
        QVERIFY(remove->mapTo(host.editor, QPoint(remove->width(), 0)).x() <= width);
    }

    void minuteFields_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pre");
        QTest::addColumn<bool>("valid");
        // Both ends of the range are allowed: 0 and 240 pass, 241 and -1 do not. A refused text
        // leaves the 30 that the schedule began with.
        QTest::newRow("0") << "0" << 0 << true;
        QTest::newRow("240") << "240" << 240 << true;
        QTest::newRow("spaces around") << " 45 " << 45 << true;
        QTest::newRow("241") << "241" << 30 << false; // "24" on the way is not kept
        QTest::newRow("-1") << "-1" << 30 << false;
        QTest::newRow("letters") << "abc" << 30 << false;
        QTest::newRow("fraction") << "12.5" << 30 << false;
        QTest::newRow("empty") << "" << 30 << false;
    }
    void minuteFields() {
        QFETCH(QString, typed);
        QFETCH(int, pre);
        QFETCH(bool, valid);
        Host host(sundayOnly);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        auto* rolls = host.find<QPushButton>("sched-rolls");
        auto* field = host.find<QLineEdit>("sched-pre-roll");
        QCOMPARE(rolls->text(), QString("Start 30 min early · keep going 15 min after"));
        // The minute fields are folded away behind the button, which sums them up, until it is
        // clicked.
        QVERIFY(!field->isVisibleTo(&host.window));
        rolls->click();
        QVERIFY(field->isVisibleTo(&host.window));
        QCOMPARE(field->text(), QString("30"));

        retype(field, typed);
        QCOMPARE(host.schedule->preRollMin, pre);
        QCOMPARE(host.schedule->postRollMin, 15);
        QCOMPARE(field->text(), typed);
        // The summary speaks for the schedule and not for the field: with "241" typed it still
        // says 30 minutes early.
        QCOMPARE(rolls->text(), QString("Start %1 min early · keep going 15 min after").arg(pre));
        QCOMPARE(host.shown("sched-pre-roll-error"), !valid);
        QCOMPARE(host.find<QLabel>("sched-pre-roll-error")->text(),
                 QString("Enter 0 to 240 minutes"));
        QCOMPARE(host.editor->problem(),
                 valid ? std::nullopt
                       : std::optional<QString>("Minutes early must be 0 to 240 to save."));

        // Shown again on the same schedule the typed text stays, and so do the fields while
        // one of them does not read.
        host.rerender();
        QCOMPARE(field->text(), typed);
        rolls->click();
        // The same button folds the fields away again, but not while one holds text that does not
        // read. Hidden, it would block the save with nothing on screen to correct.
        QCOMPARE(field->isVisibleTo(&host.window), !valid);
        // Another schedule resets them.
        host.find("sched-row-0-start")->setFocus();
        // No blocks, 5 minutes early and 20 after. None of the rows above types a 5, so the text
        // checked below has to come from this schedule.
        host.editor->setSchedule(std::make_shared<ServiceSchedule>(ServiceSchedule{{}, 5, 20}),
                                 "UTC");
        QCOMPARE(field->text(), QString("5"));
        QCOMPARE(host.find<QLineEdit>("sched-post-roll")->text(), QString("20"));
        QVERIFY(!host.shown("sched-pre-roll-error"));
        QCOMPARE(host.editor->problem(), std::nullopt);
    }

    void daysAndKinds() {
        Host host(ServiceSchedule{{{"sun", "09:00", "10:00", "Youth night"}}, 30, 15});
        auto* kind = host.find<QComboBox>("sched-row-0-type");
        // The three known kinds and, after them at index 3, the label this block came with.
        // Without an entry of its own an unfamiliar label would be shown as some other kind.
        QCOMPARE(kind->count(), 4);
        QCOMPARE(kind->itemText(3), QString("Youth night"));
        QCOMPARE(kind->currentIndex(), 3);
        QVERIFY(host.find<QPushButton>("sched-row-0-sun")->isChecked());
        QCOMPARE(host.find<QPushButton>("sched-row-0-sat")->text(), QString("Sat"));

        host.click("sched-row-0-wed");
        QCOMPARE(host.schedule->blocks[0].day, QString("wed"));
        QVERIFY(host.find<QPushButton>("sched-row-0-wed")->isChecked());
        QVERIFY(!host.find<QPushButton>("sched-row-0-sun")->isChecked());
        // A click on a checked button would normally turn it off and leave the block without a
        // day.
        host.click("sched-row-0-wed"); // choosing the chosen day keeps it chosen
        QVERIFY(host.find<QPushButton>("sched-row-0-wed")->isChecked());
        QCOMPARE(host.schedule->blocks[0].day, QString("wed"));

        // Emits the signal a choice by the operator sends; setCurrentIndex() would not send it.
        // The signal alone does not move the box to the entry either, so the text checked below
        // shows that the editor did.
        kind->activated(int(blockKinds().indexOf("Service")));
        QCOMPARE(host.schedule->blocks[0].label, QString("Service"));
        // Once the block is a Service the extra entry is no longer needed and goes away.
        QCOMPARE(kind->count(), 3);
        QCOMPARE(kind->currentText(), QString("Service"));
        // A wheel turned over it while scrolling the page does not choose another kind.
        QWheelEvent wheel(QPointF(5, 5), kind->mapToGlobal(QPointF(5, 5)), {}, {0, 120},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(kind, &wheel);
        QCOMPARE(host.schedule->blocks[0].label, QString("Service"));
        QCOMPARE(kind->currentText(), QString("Service"));
        QCOMPARE(host.find<QToolButton>("sched-remove-0")->toolTip(), QString("Remove this time"));
        QCOMPARE(host.find<QLabel>("sched-footnote")->text(),
                 QString("Times are in this computer’s time zone (London)."));
    }

    void tabFollowsTheScreen() {
        Host host(ServiceSchedule{{ScheduleEditor::sundayMorning()}, 30, 15});
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        // Opened first, since hidden fields are left out of the tab order.
        host.click("sched-rolls");
        host.click("sched-preset-midweek"); // a row added later still sits in screen order
        // The ids of one row in screen order, with %1 standing for the row number.
        QStringList row;
        for (const QString& code : dayCodes())
            row << "sched-row-%1-" + code;
        row << "sched-row-%1-start"
            << "sched-row-%1-end"
            << "sched-row-%1-type"
            << "sched-remove-%1";
        QStringList expected{"sched-preset-sunday", "sched-preset-midweek"};
        for (int i : {0, 1})
            for (const QString& id : row)
                expected << id.arg(i);
        expected << "sched-add"
                 << "sched-rolls"
                 << "sched-pre-roll"
                 << "sched-post-roll";
        host.find("sched-preset-sunday")->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        // Bounded by the expected count, so a tab order that goes wrong ends in a comparison
        // showing the path taken and not in an endless loop.
        while (visited.size() < expected.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    void keysPressTheControls() {
        Host host(sundayOnly);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        auto press = [&](const QString& id, Qt::Key key) {
            QWidget* widget = host.find(id);
            widget->setFocus();
            QTest::keyClick(widget, key);
        };
        // A QPushButton outside a dialog answers to Space but by default not to Return, so the
        // Return and Enter presses here depend on the editor's own handling.
        press("sched-row-0-wed", Qt::Key_Return);
        QCOMPARE(host.schedule->blocks[0].day, QString("wed"));
        press("sched-row-0-thu", Qt::Key_Space);
        QCOMPARE(host.schedule->blocks[0].day, QString("thu"));
        press("sched-preset-midweek", Qt::Key_Enter);
        // The count goes from 1 to 2 with the preset, back to 1 with the removal of row 1, and to
        // 2 again with "Add".
        QCOMPARE(host.schedule->blocks.size(), 2);
        press("sched-rolls", Qt::Key_Return);
        QVERIFY(host.shown("sched-pre-roll"));
        press("sched-remove-1", Qt::Key_Return);
        QCOMPARE(host.schedule->blocks.size(), 1);
        press("sched-add", Qt::Key_Space);
        QCOMPARE(host.schedule->blocks.size(), 2);
        auto* kind = host.find<QComboBox>("sched-row-0-type");
        press("sched-row-0-type", Qt::Key_Return);
        QTRY_VERIFY(kind->view()->isVisible());
        // An open popup takes the keys meant for the window, so it is closed before the typing
        // goes on.
        kind->hidePopup();
        // Enter in a time field puts it in clock form, as leaving it does.
        auto* start = host.find<QLineEdit>("sched-row-0-start");
        // Without a colon the last two digits are the minutes, so 830 is 8:30.
        retype(start, "830");
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(start->text(), QString("8:30 AM"));
        QVERIFY(start->hasFocus());
    }

    void longBlockDialog_data() {
        QTest::addColumn<ServiceSchedule>("schedule");
        QTest::addColumn<QString>("answer"); // a button's identifier, "enter" or "close"
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("question");
        // From 8:00 to 12:30 is four and a half hours.
        const ServiceSchedule one{{{"sun", "08:00", "12:30", "Service"}}, 30, 15};
        const QStringList oneLine{"Sunday 8:00 AM – 12:30 PM is 4.5 hours long."};
        const QString keepIt = "Services are usually under 3 hours — keep it?";
        QTest::newRow("keep") << one << "soft-cap-keep" << true << "A long time" << oneLine
                              << keepIt;
        QTest::newRow("change") << one << "soft-cap-change" << false << "A long time" << oneLine
                                << keepIt;
        QTest::newRow("enter takes the default")
            << one << "enter" << false << "A long time" << oneLine << keepIt;
        QTest::newRow("closed") << one << "close" << false << "A long time" << oneLine << keepIt;
        // The one-hour block in the middle is not long and has to be left out of the lines. With
        // two long ones the title and the question change to the plural.
        const ServiceSchedule two{{{"sun", "08:00", "12:30", "Service"},
                                   {"sun", "13:00", "14:00", "Service"},
                                   {"wed", "18:00", "22:00", "Rehearsal"}},
                                  30,
                                  15};
        QTest::newRow("several") << two << "soft-cap-keep" << true << "Long times"
                                 << QStringList{oneLine[0],
                                                "Wednesday 6:00 PM – 10:00 PM is 4 hours long."}
                                 << "Services are usually under 3 hours — keep them?";
    }
    void longBlockDialog() {
        QFETCH(ServiceSchedule, schedule);
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        QFETCH(QString, question);
        QWidget context;
        context.show();
        // Stays empty while the dialog is open, which tells "not answered yet" apart from a "no".
        std::optional<bool> result;
        auto ask = [&]() -> QCoro::Task<> {
            result = co_await confirmLongBlocks(&context, schedule);
        };
        ask();
        QDialog* dialog = openDialog("soft-cap-dialog");
        QVERIFY(dialog);
        QVERIFY(!result);
        QCOMPARE(dialog->windowTitle(), title);
        QStringList shown;
        for (auto* line : dialog->findChildren<QLabel*>("soft-cap-text"))
            shown << line->text();
        QCOMPARE(shown, lines);
        QCOMPARE(control<QLabel>(dialog, "soft-cap-question")->text(), question);
        // The safe choice is the default; keeping is the emphasised one.
        QVERIFY(control<QPushButton>(dialog, "soft-cap-change")->isDefault());
        QVERIFY(!control<QPushButton>(dialog, "soft-cap-keep")->isDefault());
        QCOMPARE(control<QPushButton>(dialog, "soft-cap-change")->property("kind"),
                 QVariant("text"));
        // Closing the window and pressing Return both have to count as wanting to change the time,
        // so a long block is never kept without an explicit choice.
        if (answer == "close")
            dialog->close();
        else if (answer == "enter")
            QTest::keyClick(dialog, Qt::Key_Return);
        else
            control<QPushButton>(dialog, answer)->click();
        QTRY_VERIFY(result);
        QCOMPARE(*result, kept);
    }

    void noLongBlockLeftAsksNothing_data() {
        QTest::addColumn<ServiceSchedule>("schedule");
        QTest::addColumn<QList<ScheduleBlock>>("kept");
        const ScheduleBlock longOne{"sun", "08:00", "13:00", "Service"};
        // Three hours on Sunday morning do not count as long.
        QTest::newRow("none long") << sundayOnly << QList<ScheduleBlock>{};
        // The five-hour block equals one kept before and is left out. The other is short, so there
        // is nothing to ask about.
        QTest::newRow("the long one kept before")
            << ServiceSchedule{{longOne, ScheduleEditor::sundayMorning()}, 30, 15}
            << QList<ScheduleBlock>{longOne};
    }
    void noLongBlockLeftAsksNothing() {
        QFETCH(ServiceSchedule, schedule);
        QFETCH(QList<ScheduleBlock>, kept);
        QWidget context;
        std::optional<bool> result;
        auto ask = [&]() -> QCoro::Task<> {
            result = co_await confirmLongBlocks(&context, schedule, kept);
        };
        ask();
        // Compared without waiting: with no question to ask, the coroutine runs to its end inside
        // ask() and the answer is there at once.
        QCOMPARE(result, std::optional(true));
        QVERIFY(!openDialog("soft-cap-dialog"));
    }

    // The card alone, presented inputs: the service-time rule, whose time zone the footnote
    // names, and Save while the app is busy.
    void presentedInputsShow_data() {
        QTest::addColumn<Doc>("document");
        QTest::addColumn<ScheduleCard::Inputs>("inputs");
        QTest::addColumn<bool>("needsService");
        QTest::addColumn<bool>("saves"); // after an edit
        QTest::addColumn<QString>("zone");
        // A schedule without any block labelled Service.
        const Doc rehearsal{{"blocks", QJsonArray{block("thu", "19:00", "21:00", "Rehearsal")}}};
        Doc chicago = sundayDoc;
        chicago["tz"] = "America/Chicago";
        QTest::newRow("a service time")
            << sundayDoc << ScheduleCard::Inputs{} << false << true << "this computer";
        QTest::newRow("the status's time zone")
            << sundayDoc << ScheduleCard::Inputs{.statusTz = "Europe/Oslo"} << false << true
            << "Europe/Oslo";
        QTest::newRow("the schedule's own time zone first")
            << chicago << ScheduleCard::Inputs{.statusTz = "Europe/Oslo"} << false << true
            << "America/Chicago";
        QTest::newRow("no service time")
            << rehearsal << ScheduleCard::Inputs{} << true << false << "this computer";
        QTest::newRow("the demo board needs none")
            << rehearsal << ScheduleCard::Inputs{.demo = true} << false << true << "this computer";
        QTest::newRow("busy") << sundayDoc << ScheduleCard::Inputs{.busy = true} << false << false
                              << "this computer";
    }
    void presentedInputsShow() {
        QFETCH(Doc, document);
        QFETCH(ScheduleCard::Inputs, inputs);
        QFETCH(bool, needsService);
        QFETCH(bool, saves);
        QFETCH(QString, zone);
        // Made without actions, as this test neither saves nor reloads.
        ScheduleCard card({});
        card.present(inputs);
        card.setLoaded(document);
        // Moves the block to Wednesday and keeps its kind. It gives the card a change to save;
        // without one, Save would be off in every row and the rules could not be told apart.
        control<QPushButton>(&card, "sched-row-0-wed")->click();
        card.present(inputs); // a poll in between changes nothing
        QCOMPARE(control<QLabel>(&card, "schedule-needs-service")->isVisibleTo(&card),
                 needsService);
        QCOMPARE(control<QPushButton>(&card, "schedule-save")->isEnabled(), saves);
        QCOMPARE(control<QLabel>(&card, "sched-footnote")->text(),
                 QString("Times are in this computer’s time zone (%1).").arg(timeZoneText(zone)));
        QVERIFY(control<QPushButton>(&card, "sched-row-0-wed")->isChecked());
    }

    void aFailedLoadOffersRefresh() {
        Rig rig;
        // The card is wired to the app but nobody has asked for the schedule, so it stands at
        // "Loading…" until setLoaded() is called.
        AppState& app = rig.started();
        const std::unique_ptr<ScheduleCard> made = cardOn(app);
        ScheduleCard& card = *made;
        QCOMPARE(card.objectName(), QString("schedule-card"));
        QCOMPARE(card.titleLabel()->text(), QString("Service schedule"));
        // The card is not on screen in this test. isHidden() tells whether the label itself was
        // hidden, where isVisible() would be false in any case.
        QVERIFY(control<QLabel>(&card, "schedule-next")->isHidden());
        QVERIFY(!control<QPushButton>(&card, "schedule-save")->isEnabled());
        QVERIFY(!card.editor());
        QVERIFY(shownText(&card, "Loading…"));

        card.setLoaded(std::nullopt);
        QVERIFY(!card.editor());
        QVERIFY(!shownText(&card, "Loading…"));
        QVERIFY(control<QWidget>(&card, "schedule-load-failed")->isVisibleTo(&card));
        QVERIFY(shownText(&card, "Couldn't load the schedule."));

        rig.service().replies["GET /schedule"] = sundayDoc;
        auto* reload = control<QPushButton>(&card, "schedule-reload");
        QCOMPARE(reload->text(), QString("Refresh"));
        // Goes through the card's own action to the app, unlike CardRig::reload(), which fetches
        // the document itself.
        reload->click();
        // The request has started but the clock has not been settled, so the answer cannot be
        // there yet.
        QVERIFY(shownText(&card, "Loading…"));
        rig.clock.settle();
        QVERIFY(card.editor());
        QVERIFY(!control<QWidget>(&card, "schedule-load-failed")->isVisibleTo(&card));
        QVERIFY(!shownText(&card, "Loading…"));
        // Once there is a schedule, a failed load keeps it.
        card.setLoaded(std::nullopt);
        QVERIFY(card.editor()->isVisibleTo(&card));
        QVERIFY(!control<QWidget>(&card, "schedule-load-failed")->isVisibleTo(&card));
    }

    void savesWithConfirmLongAndTakesTheReply() {
        const Doc stored{
            {"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service")}},
            {"pre_roll_min", 30},
            {"post_roll_min", 15},
            {"tz", "America/Chicago"},
            {"next_block", Doc{{"day", "sun"}, {"start", "09:00"}, {"label", "Service"}}}};
        CardRig c(stored);
        QVERIFY(c.card->editor());
        QVERIFY(c.shown("sched-list"));
        QCOMPARE(c.find<QLabel>("schedule-next")->text(), QString("Next: Sun 9:00 AM · Service"));
        QCOMPARE(c.find<QLabel>("sched-footnote")->text(),
                 QString("Times are in this computer’s time zone (Chicago)."));
        QVERIFY(!c.saveButton()->isEnabled()); // nothing to save yet
        QVERIFY(!c.shown("schedule-needs-service"));
        QVERIFY(!c.shown("schedule-unsaved"));

        c.find<QPushButton>("sched-preset-midweek")->click();
        QVERIFY(c.shown("schedule-unsaved"));
        QCOMPARE(c.find<QLabel>("schedule-unsaved")->text(), QString("Unsaved changes"));
        // The reply says 20 minutes early where 30 are sent. The difference shows that the card
        // takes over what the service stored and does not just keep its own values.
        const Doc reply{
            {"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service"),
                                  block("wed", "18:30", "20:30", "Rehearsal")}},
            {"pre_roll_min", 20},
            {"post_roll_min", 15},
            {"next_block", Doc{{"day", "wed"}, {"start", "18:30"}, {"label", "Rehearsal"}}}};
        c.rig.service().replies["POST /schedule"] = reply;
        c.save();
        // The whole body is compared, so the time zone and the next block that came with the
        // loaded document must not be sent back. The confirmation is set even though no block here
        // is long.
        const Doc sent{{"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service"),
                                             block("wed", "18:30", "20:30", "Rehearsal")}},
                       {"pre_roll_min", 30},
                       {"post_roll_min", 15},
                       {"confirm_long", true}};
        QCOMPARE(c.saves(), QList<Doc>{sent});
        QCOMPARE(c.rig.app->message(), QString("Service schedule saved"));
        QCOMPARE(c.find<QLabel>("schedule-next")->text(), QString("Next: Wed 6:30 PM · Rehearsal"));
        QCOMPARE(c.find<QLineEdit>("sched-pre-roll")->text(), QString("20"));
        QVERIFY(!c.shown("schedule-unsaved"));
        QVERIFY(!c.saveButton()->isEnabled()); // saved: nothing changed since
        QCOMPARE(c.saveButton()->toolTip(), QString("Nothing has changed since the last save."));
        // The reply has no "tz": the status's, then this computer.
        QCOMPARE(c.find<QLabel>("sched-footnote")->text(),
                 QString("Times are in this computer’s time zone (this computer)."));
    }

    void longBlocksAreAskedAboutOncePerChange() {
        CardRig c;
        c.card->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c.card.get()));
        // Nine to two is five hours, long enough for the question.
        retype(c.find<QLineEdit>("sched-row-0-end"), "2pm");
        // Comes back with the question open; nothing has been sent at this point.
        c.save();
        QDialog* dialog = openDialog("soft-cap-dialog");
        QVERIFY(dialog);
        QCOMPARE(control<QLabel>(dialog, "soft-cap-text")->text(),
                 QString("Sunday 9:00 AM – 2:00 PM is 5 hours long."));
        QVERIFY(!c.saveButton()->isEnabled()); // no second question while this one is open
        c.answer(dialog, "soft-cap-change");
        QVERIFY(!openDialog("soft-cap-dialog"));
        // The operator goes on at the long block, not at Save, once the window is back.
        QCOMPARE(c.card->focusWidget(), c.find("sched-row-0-start"));
        // Choosing to change the time ends the save before any request is made.
        QVERIFY(c.saves().isEmpty());
        QVERIFY(c.saveButton()->isEnabled());

        // The operator keeps the block but the service turns the save down. That the block was
        // kept has to be remembered all the same.
        c.rig.service().refusals["POST /schedule"] = "The service is busy";
        c.save();
        dialog = openDialog("soft-cap-dialog");
        QVERIFY(dialog);
        c.answer(dialog, "soft-cap-keep");
        QCOMPARE(c.saves().size(), 1);
        QCOMPARE(c.saves()[0]["confirm_long"], QJsonValue(true));
        // Trying again, or saving another change, does not ask about the kept block again.
        c.rig.service().refusals.clear();
        c.rig.service().replies["POST /schedule"] =
            Doc{{"blocks", QJsonArray{block("sun", "09:00", "14:00", "Service")}}};
        c.save();
        QVERIFY(!openDialog("soft-cap-dialog"));
        QCOMPARE(c.saves().size(), 2);
        // Changed, it is another block to ask about.
        retype(c.find<QLineEdit>("sched-row-0-end"), "3pm");
        c.save();
        QVERIFY(openDialog("soft-cap-dialog"));
        // Answers the last question too, so that no dialog and no waiting save are left when the
        // rig is taken down.
        c.answer(openDialog("soft-cap-dialog"), "soft-cap-change");
    }

    void aRefusedScheduleStaysInTheEditor() {
        const Doc stored{
            {"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service")}},
            {"next_block", Doc{{"day", "sun"}, {"start", "09:00"}, {"label", "Service"}}}};
        CardRig c(stored);
        // The service's own words are what the app shows as its message.
        c.rig.service().refusals["POST /schedule"] = "Two blocks overlap";
        c.find<QPushButton>("sched-row-0-wed")->click();
        c.save();
        QCOMPARE(c.saves().size(), 1);
        QCOMPARE(c.rig.app->message(), QString("Two blocks overlap"));
        QVERIFY(c.find<QPushButton>("sched-row-0-wed")->isChecked());
        QCOMPARE(c.editor()->schedule()->blocks[0].day, QString("wed"));
        // The next time describes what the service has stored, and the refused edit did not change
        // that.
        QCOMPARE(c.find<QLabel>("schedule-next")->text(), QString("Next: Sun 9:00 AM · Service"));
        // Save stays available, so the same edit can be tried again without touching it.
        QVERIFY(c.saveButton()->isEnabled());
        QVERIFY(c.shown("schedule-unsaved"));
    }

    void saveNeedsAServiceUnlessDemo_data() {
        QTest::addColumn<QString>("console");
        QTest::addColumn<bool>("demo");
        QTest::newRow("console by address") << "ip:10.0.0.5" << false;
        QTest::newRow("demo board") << "sim" << true;
    }
    void saveNeedsAServiceUnlessDemo() {
        QFETCH(QString, console);
        QFETCH(bool, demo);
        CardRig c(sundayDoc, Doc{{"state", "ready"}, {"config", Doc{{"console", console}}}});
        auto* save = c.saveButton();
        QVERIFY(!save->isEnabled()); // nothing changed yet
        c.find<QPushButton>("sched-preset-midweek")->click();
        QVERIFY(save->isEnabled());
        QVERIFY(!c.shown("schedule-needs-service"));

        // Turns the one Service into a rehearsal beside the midweek one. Two blocks are left and
        // neither is a Service, which a demo board accepts.
        c.find<QComboBox>("sched-row-0-type")->activated(int(blockKinds().indexOf("Rehearsal")));
        QCOMPARE(save->isEnabled(), demo);
        QCOMPARE(c.shown("schedule-needs-service"), !demo);
        QCOMPARE(c.find<QLabel>("schedule-needs-service")->text(),
                 QString("Add at least one Service time to save."));

        c.find<QToolButton>("sched-remove-0")->click();
        // After the first removal the second block has become row 0, so the same id is looked up
        // afresh and finds it.
        c.find<QToolButton>("sched-remove-0")->click();
        // The demo board is excused from having a Service time, not from having any time at all.
        QVERIFY(!save->isEnabled()); // no blocks at all
    }

    void typedTextOutlastsPolls_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("25:00") << "sched-row-0-end"
                               << "25:00" << timeProblem.arg("25:00");
        QTest::newRow("noon") << "sched-row-0-end"
                              << "noon" << timeProblem.arg("noon");
        QTest::newRow("empty") << "sched-row-0-start"
                               << "" << emptyProblem;
        QTest::newRow("241 minutes") << "sched-pre-roll"
                                     << "241"
                                     << "Minutes early must be 0 to 240 to save.";
        QTest::newRow("abc minutes") << "sched-post-roll"
                                     << "abc"
                                     << "Minutes after must be 0 to 240 to save.";
    }
    void typedTextOutlastsPolls() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        CardRig c;
        QVERIFY(QTest::qWaitForWindowActive(c.card.get()));
        // Kept to check after the polls that the editor is still the same widget and was not
        // replaced by a new one with the same text.
        QWidget* editor = c.card->editor();
        // Two of the rows type into the minute fields, which cannot take the focus while folded
        // away.
        c.find<QPushButton>("sched-rolls")->click();
        auto* input = c.find<QLineEdit>(field);
        retype(input, typed);
        // Comparing the count before and after shows that a poll really ran; otherwise the test
        // could pass without one.
        const int polls = c.rig.service().count("GET /status");
        c.rig.clock.advance(5s);
        QVERIFY(c.rig.service().count("GET /status") > polls);
        QCOMPARE(c.card->editor(), editor);
        QCOMPARE(c.find<QLineEdit>(field), input);
        QVERIFY(input->hasFocus());
        QCOMPARE(input->text(), typed);
        QVERIFY(c.shown(field + "-error"));
        c.checkRefused(reason);
        // The schedule has its old value back, so the note is there for the sake of the typed text
        // alone.
        QVERIFY(c.shown("schedule-unsaved"));

        // Left, it still stays as typed through polls and a Refresh.
        c.find("sched-row-0-mon")->setFocus();
        c.rig.clock.advance(5s);
        // A poll presents the state again, while a reload brings a whole new document. The typed
        // text has to outlast both.
        c.reload();
        QCOMPARE(input->text(), typed);
        QVERIFY(c.shown(field + "-error"));
        c.checkRefused(reason);
    }

    void aReloadKeepsUnsavedEdits() {
        CardRig c;
        c.find<QPushButton>("sched-row-0-wed")->click();
        QVERIFY(c.shown("schedule-unsaved"));
        // Meanwhile the service's schedule moved on.
        c.rig.service().replies["GET /schedule"] =
            Doc{{"blocks", QJsonArray{block("sun", "10:00", "11:00", "Service")}},
                {"next_block", Doc{{"day", "sun"}, {"start", "10:00"}, {"label", "Service"}}}};
        c.reload();
        QVERIFY(c.find<QPushButton>("sched-row-0-wed")->isChecked());
        QCOMPARE(c.find<QLineEdit>("sched-row-0-start")->text(), QString("9:00 AM"));
        QVERIFY(c.shown("schedule-unsaved"));
        // The edits stay, but the line about the next time follows the document just loaded.
        QCOMPARE(c.find<QLabel>("schedule-next")->text(), QString("Next: Sun 10:00 AM · Service"));

        // Back as the service has it, the edits are gone and so is the note; a reload then
        // shows the service's schedule.
        c.find<QPushButton>("sched-row-0-sun")->click();
        // A bare 10 reads as 10:00. Together with the 11 below and the day set back to Sunday this
        // equals what the last reload brought, not what the card first loaded, and that is what
        // edits are measured against.
        retype(c.find<QLineEdit>("sched-row-0-start"), "10");
        retype(c.find<QLineEdit>("sched-row-0-end"), "11");
        QVERIFY(!c.shown("schedule-unsaved"));
        c.rig.service().replies["GET /schedule"] =
            Doc{{"blocks", QJsonArray{block("tue", "10:00", "11:00", "Service")}}};
        c.reload();
        // With no edits left to protect, the reload replaces what is shown.
        QVERIFY(c.find<QPushButton>("sched-row-0-tue")->isChecked());
        QVERIFY(!c.shown("schedule-unsaved"));
    }

    void aSlowSaveKeepsSaveOffThroughARefresh() {
        CardRig c(sundayDoc, {{"state", "ready"}, {"config", Doc{{"console", "ip:10.0.0.5"}}}},
                  true);
        c.find<QPushButton>("sched-row-0-wed")->click();
        const Doc reply{
            {"blocks", QJsonArray{block("wed", "09:00", "12:00", "Service")}},
            {"next_block", Doc{{"day", "wed"}, {"start", "09:00"}, {"label", "Service"}}}};
        c.rig.service().replies["POST /schedule"] = reply;
        c.save();
        QVERIFY(!c.saveButton()->isEnabled());
        // save() settles the clock but does not move it on, so the save is still in its one-second
        // wait.
        QVERIFY(c.rig.app->busy());

        // A Refresh ends while the save still runs: its end must not turn Save back on, nor
        // its document replace what is being saved.
        c.rig.service().replies["GET /schedule"] =
            Doc{{"blocks", QJsonArray{block("fri", "09:00", "12:00", "Service")}},
                {"next_block", Doc{{"day", "fri"}, {"start", "09:00"}, {"label", "Service"}}}};
        // The fetch is not slowed down, so it ends while the save is still waiting.
        c.reload();
        QVERIFY(!c.saveButton()->isEnabled());
        QVERIFY(c.find<QPushButton>("sched-row-0-wed")->isChecked());
        QCOMPARE(c.saves().size(), 1);

        // Lets the second pass, and the save's reply arrives after the refreshed document.
        c.rig.clock.advance(1s);
        QCOMPARE(c.rig.app->message(), QString("Service schedule saved"));
        QVERIFY(!c.saveButton()->isEnabled()); // saved, with nothing changed since
        QVERIFY(c.find<QPushButton>("sched-row-0-wed")->isChecked());
        // The save's reply came last and wins: Wednesday, not the Friday from the Refresh.
        QCOMPARE(c.find<QLabel>("schedule-next")->text(), QString("Next: Wed 9:00 AM · Service"));
        QVERIFY(!c.shown("schedule-unsaved"));
    }

    void aFailedSlowSaveTakesTheRefreshThatCameMeanwhile() {
        CardRig c(sundayDoc, {{"state", "ready"}, {"config", Doc{{"console", "ip:10.0.0.5"}}}},
                  true);
        c.rig.service().refusals["POST /schedule"] = "Two blocks overlap";
        c.find<QPushButton>("sched-row-0-wed")->click();
        c.save();
        c.rig.service().replies["GET /schedule"] =
            Doc{{"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service")}},
                {"next_block", Doc{{"day", "sun"}, {"start", "09:00"}, {"label", "Service"}}}};
        c.reload();
        // The refusal arrives now, after the Refresh has ended.
        c.rig.clock.advance(1s);
        QVERIFY(c.saveButton()->isEnabled());
        QVERIFY(c.find<QPushButton>("sched-row-0-wed")->isChecked()); // the edit stays
        QVERIFY(c.shown("schedule-unsaved"));
        // The first document had no next block, so this text can only come from the Refresh that
        // arrived during the save.
        QCOMPARE(c.find<QLabel>("schedule-next")->text(), QString("Next: Sun 9:00 AM · Service"));
    }

    void quittingWithUnsavedChangesAsks() {
        CardRig c;
        int closes = 0;
        // Declared after the rig and so destroyed before it: the card the window takes over is
        // gone before the AppState it is wired to.
        MainWindow window("Tessil", [&] { ++closes; });
        // Asked when the window is to be closed; the callback that counts runs only if the answer
        // lets it go.
        window.setLeaveCheck([&window] { return ScheduleCard::mayLeaveAll(&window); });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(c.card.release()); // the window owns it now
        window.show();
        auto* card = window.findChild<ScheduleCard*>();

        window.close();
        // The answer to a close request may arrive through the event loop, so events run before
        // the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(closes, 1); // nothing unsaved: no question
        QVERIFY(!openDialog("schedule-leave-dialog"));

        control<QPushButton>(card, "sched-row-0-wed")->click();
        window.close();
        QDialog* dialog = openDialog("schedule-leave-dialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Quit without saving?"));
        QVERIFY(control<QPushButton>(dialog, "schedule-leave-stay")->isDefault());
        window.close(); // a second close while asking adds no second question
        // openDialog() hands back one dialog, so a second one would go unnoticed; the top-level
        // widgets are counted instead.
        const QWidgetList tops = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(
                     tops.begin(), tops.end(),
                     [](QWidget* top) { return top->objectName() == "schedule-leave-dialog"; }),
                 1);
        control<QPushButton>(dialog, "schedule-leave-stay")->click();
        QTRY_VERIFY(!openDialog("schedule-leave-dialog"));
        // Gives a close that was wrongly let through the chance to arrive before the count is
        // compared.
        QCoreApplication::processEvents();
        QCOMPARE(closes, 1);
        QVERIFY(control<QPushButton>(card, "sched-row-0-wed")->isChecked());

        // Staying settles just the one attempt, and the next close asks again.
        window.close();
        dialog = openDialog("schedule-leave-dialog");
        QVERIFY(dialog);
        control<QPushButton>(dialog, "schedule-leave-go")->click();
        // One close from the start of the test and this one; the attempts answered with staying
        // added nothing.
        QTRY_COMPARE(closes, 2);
    }
};

// Supplies main() with a QApplication and runs the class. As the class with Q_OBJECT is declared
// in a .cpp file, the code moc generates for it has to be included below, after the declaration.
QTEST_MAIN(TestScheduleEditor)
#include "test_schedule_editor.moc"
