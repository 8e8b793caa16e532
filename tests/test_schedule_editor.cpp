#include "screens/schedule_card.h"
#include "support/app_rig.h"
#include "support/find.h"
#include "views/schedule_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using Doc = QJsonObject;

Q_DECLARE_METATYPE(ServiceSchedule)

namespace {

// An editor in a shown window on a schedule of its own, counting the changes it reports.
struct Host {
    std::shared_ptr<ServiceSchedule> schedule;
    int changes = 0;
    QWidget window;
    ScheduleEditor* editor;

    explicit Host(ServiceSchedule start = {})
        : schedule(std::make_shared<ServiceSchedule>(std::move(start))),
          editor(new ScheduleEditor(
              schedule, [this] { ++changes; }, "Europe/London", &window)) {
        window.show();
        window.activateWindow();
    }
    template <class T = QWidget> T* find(const QString& id) { return control<T>(editor, id); }
    void click(const QString& id) { find<QAbstractButton>(id)->click(); }
};

// Replaces a field's text the way the operator does, in one edit.
void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    field->insert(text);
}

QLabel* errorOf(QWidget* root, const QString& fieldId) {
    return control<QLabel>(root, fieldId + "-error");
}

const ServiceSchedule sundayOnly{{ScheduleEditor::sundayMorning()}, 30, 15};

// The main screen's card on an AppState with a fake service, loaded with a schedule.
struct CardRig {
    Rig rig;
    std::unique_ptr<ScheduleCard> card;

    explicit CardRig(Doc schedule, Doc status = {{"state", "ready"},
                                                 {"config", Doc{{"console", "ip:10.0.0.5"}}}}) {
        rig.service().statusDoc = status;
        rig.service().replies["GET /schedule"] = schedule;
        AppState& app = rig.started();
        card = std::make_unique<ScheduleCard>(app);
        card->show();
        std::optional<std::optional<Doc>> loaded;
        auto load = [&]() -> QCoro::Task<> { loaded = co_await app.getSchedule(); };
        load();
        rig.clock.settle();
        card->setLoaded(loaded.value_or(std::nullopt));
    }
    template <class T = QWidget> T* find(const QString& id) { return control<T>(card.get(), id); }
    bool shown(const QString& id) { return find(id)->isVisibleTo(card.get()); }
    void save() {
        find<QPushButton>("schedule-save")->click();
        rig.clock.settle();
    }
    // Clicks a dialog's button and lets the save go on: the dialog's end arrives queued.
    void answer(QDialog* dialog, const QString& button) {
        control<QPushButton>(dialog, button)->click();
        QCoreApplication::processEvents();
        rig.clock.settle();
    }
    // The bodies of the schedule saves sent so far.
    QList<Doc> saves() {
        QList<Doc> bodies;
        for (const QString& call : rig.service().calls) {
            if (call.startsWith("POST /schedule "))
                bodies << QJsonDocument::fromJson(call.mid(15).toUtf8()).object();
        }
        return bodies;
    }
};

// A visible label with this text under root.
bool shownText(QWidget* root, const QString& text) {
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
        return label->text() == text && label->isVisibleTo(root);
    });
}

Doc block(const QString& day, const QString& start, const QString& end, const QString& label) {
    return {{"day", day}, {"start", start}, {"end", end}, {"label", label}};
}

} // namespace

class TestScheduleEditor : public QObject {
    Q_OBJECT
private slots:
    void typedTimes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("end");   // the block's end afterwards
        QTest::addColumn<QString>("shown"); // the field's text after leaving it
        QTest::newRow("7") << "7"
                           << "07:00"
                           << "7:00 AM";
        QTest::newRow("9:30 p.m.") << "9:30 p.m."
                                   << "21:30"
                                   << "9:30 PM";
        QTest::newRow("noon") << "12pm"
                              << "12:00"
                              << "12:00 PM";
        QTest::newRow("7:7") << "7:7"
                             << "12:00"
                             << "7:7";
        QTest::newRow("24:00") << "24:00"
                               << "12:00"
                               << "24:00";
    }
    void typedTimes() {
        QFETCH(QString, typed);
        QFETCH(QString, end);
        QFETCH(QString, shown);
        Host host(sundayOnly);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        auto* field = host.find<QLineEdit>("sched-row-0-end");
        QCOMPARE(field->text(), QString("12:00 PM"));
        const bool valid = parseTypedTime(typed).has_value();

        typeInto(field, typed);
        QCOMPARE(host.schedule->blocks[0].end, end);
        QCOMPARE(errorOf(host.editor, "sched-row-0-end")->isVisibleTo(&host.window), !valid);
        QCOMPARE(errorOf(host.editor, "sched-row-0-end")->text(), QString("e.g. 9:30 AM"));
        QCOMPARE(field->text(), typed); // nothing rewritten while typing
        QCOMPARE(host.changes > 0, valid && end != "12:00");

        host.find("sched-row-0-start")->setFocus();
        QCOMPARE(field->text(), shown);

        // The next time the host shows the editor, an invalid text gives way to the block's time.
        host.editor->setSchedule(host.schedule, "Europe/London");
        QCOMPARE(field->text(), clockLabel(end));
        QVERIFY(!errorOf(host.editor, "sched-row-0-end")->isVisibleTo(&host.window));
    }

    void aFocusedFieldKeepsWhatIsTyped() {
        Host host(sundayOnly);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        auto* field = host.find<QLineEdit>("sched-row-0-start");
        typeInto(field, "8:1");
        host.editor->setSchedule(host.schedule, "Europe/London");
        QVERIFY(field->hasFocus());
        QCOMPARE(field->text(), QString("8:1"));
        // Typed key by key, the valid steps reach the block at once.
        field->clear();
        QTest::keyClicks(field, "10:15");
        QCOMPARE(host.schedule->blocks[0].start, QString("10:15"));
        QCOMPARE(field->text(), QString("10:15"));
    }

    void addsUpToFourteenBlocks() {
        Host host;
        QVERIFY(host.find("sched-empty")->isVisibleTo(&host.window));
        host.click("sched-preset-sunday");
        host.click("sched-preset-midweek");
        QCOMPARE(host.schedule->blocks.value(0), ScheduleEditor::sundayMorning());
        QCOMPARE(host.schedule->blocks.value(1), ScheduleEditor::midweekRehearsal());
        QVERIFY(!host.find("sched-empty")->isVisibleTo(&host.window));
        auto* add = host.find<QPushButton>("sched-add");
        while (add->isEnabled())
            add->click();
        QCOMPARE(host.schedule->blocks.size(), ScheduleEditor::maxBlocks);
        QCOMPARE(host.schedule->blocks.last(), ScheduleBlock());
        QCOMPARE(host.changes, ScheduleEditor::maxBlocks);
        QVERIFY(host.find("sched-row-13"));
        host.click("sched-preset-sunday");
        QVERIFY(host.find<QPushButton>("sched-preset-midweek")->isEnabled());
        host.click("sched-preset-midweek");
        QCOMPARE(host.schedule->blocks.size(), ScheduleEditor::maxBlocks);
        QCOMPARE(host.changes, ScheduleEditor::maxBlocks);

        host.click("sched-remove-0");
        QCOMPARE(host.schedule->blocks.size(), ScheduleEditor::maxBlocks - 1);
        QCOMPARE(host.schedule->blocks.value(0), ScheduleEditor::midweekRehearsal());
        QVERIFY(add->isEnabled());
        QVERIFY(!host.editor->findChild<QWidget*>("sched-row-13"));
        QCOMPARE(host.find<QComboBox>("sched-row-0-type")->currentText(), QString("Rehearsal"));
    }

    void minuteFields_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pre");
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("240") << "240" << 240;
        QTest::newRow("spaces around") << " 45 " << 45;
        QTest::newRow("241") << "241" << 30;
        QTest::newRow("-1") << "-1" << 30;
        QTest::newRow("letters") << "ten" << 30;
        QTest::newRow("fraction") << "12.5" << 30;
        QTest::newRow("empty") << "" << 30;
    }
    void minuteFields() {
        QFETCH(QString, typed);
        QFETCH(int, pre);
        Host host(sundayOnly);
        auto* rolls = host.find<QPushButton>("sched-rolls");
        auto* field = host.find<QLineEdit>("sched-pre-roll");
        QCOMPARE(rolls->text(), QString("Start 30 min early · keep going 15 min after"));
        QVERIFY(!field->isVisibleTo(&host.window));
        rolls->click();
        QVERIFY(field->isVisibleTo(&host.window));
        QCOMPARE(field->text(), QString("30"));

        typeInto(field, typed);
        QCOMPARE(host.schedule->preRollMin, pre);
        QCOMPARE(host.schedule->postRollMin, 15);
        QCOMPARE(host.changes, pre == 30 ? 0 : 1);
        QCOMPARE(field->text(), typed);
        QCOMPARE(rolls->text(), QString("Start %1 min early · keep going 15 min after").arg(pre));

        // Shown again on the same schedule the typed text stays; another schedule resets it.
        host.editor->setSchedule(host.schedule, "UTC");
        QCOMPARE(field->text(), typed);
        host.editor->setSchedule(std::make_shared<ServiceSchedule>(ServiceSchedule{{}, 5, 20}),
                                 "UTC");
        QCOMPARE(field->text(), QString("5"));
        QCOMPARE(host.find<QLineEdit>("sched-post-roll")->text(), QString("20"));
        rolls->click();
        QVERIFY(!field->isVisibleTo(&host.window));
    }

    void daysAndKinds() {
        Host host(ServiceSchedule{{{"sun", "09:00", "10:00", "Youth night"}}, 30, 15});
        auto* kind = host.find<QComboBox>("sched-row-0-type");
        QCOMPARE(kind->count(), 4);
        QCOMPARE(kind->itemText(3), QString("Youth night"));
        QCOMPARE(kind->currentIndex(), 3);
        QVERIFY(host.find<QPushButton>("sched-row-0-sun")->isChecked());
        QCOMPARE(host.find<QPushButton>("sched-row-0-sat")->text(), QString("Sat"));

        host.click("sched-row-0-wed");
        QCOMPARE(host.schedule->blocks[0].day, QString("wed"));
        QVERIFY(host.find<QPushButton>("sched-row-0-wed")->isChecked());
        QVERIFY(!host.find<QPushButton>("sched-row-0-sun")->isChecked());
        host.click("sched-row-0-wed"); // choosing the chosen day keeps it chosen
        QVERIFY(host.find<QPushButton>("sched-row-0-wed")->isChecked());
        QCOMPARE(host.changes, 1);

        kind->activated(int(blockKinds().indexOf("Service")));
        QCOMPARE(host.schedule->blocks[0].label, QString("Service"));
        QCOMPARE(kind->count(), 3);
        QCOMPARE(kind->currentText(), QString("Service"));
        QCOMPARE(host.changes, 2);
        QCOMPARE(host.find<QToolButton>("sched-remove-0")->toolTip(), QString("Remove this time"));
        QCOMPARE(host.find<QLabel>("sched-footnote")->text(),
                 QString("Times are in this computer’s time zone (Europe/London)."));
    }

    void longBlockDialog_data() {
        QTest::addColumn<ServiceSchedule>("schedule");
        QTest::addColumn<QString>("answer"); // a button's identifier, or "close"
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        const ServiceSchedule one{{{"sun", "08:00", "12:30", "Service"}}, 30, 15};
        const QString oneWarning =
            "This service is 4.5 hours long. Services are usually under 3 hours — keep it?";
        QTest::newRow("keep") << one << "soft-cap-keep" << true << "A long time"
                              << QStringList{oneWarning};
        QTest::newRow("change") << one << "soft-cap-change" << false << "A long time"
                                << QStringList{oneWarning};
        QTest::newRow("closed") << one << "close" << false << "A long time"
                                << QStringList{oneWarning};
        const ServiceSchedule two{{{"sun", "08:00", "12:30", "Service"},
                                   {"sun", "13:00", "14:00", "Service"},
                                   {"wed", "18:00", "22:00", "Rehearsal"}},
                                  30,
                                  15};
        QTest::newRow("several") << two << "soft-cap-keep" << true << "Long times"
                                 << QStringList{"Sun 8:00 AM: " + oneWarning,
                                                "Wed 6:00 PM: This rehearsal is 4 hours long. "
                                                "Services are usually under 3 hours — keep it?"};
    }
    void longBlockDialog() {
        QFETCH(ServiceSchedule, schedule);
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        QWidget context;
        context.show();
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
        if (answer == "close")
            dialog->close();
        else
            control<QPushButton>(dialog, answer)->click();
        QTRY_VERIFY(result);
        QCOMPARE(*result, kept);
    }

    void noLongBlockAsksNothing() {
        QWidget context;
        std::optional<bool> result;
        auto ask = [&]() -> QCoro::Task<> {
            result = co_await confirmLongBlocks(&context, sundayOnly);
        };
        ask();
        QCOMPARE(result, std::optional(true));
        QVERIFY(!openDialog("soft-cap-dialog"));
    }

    void showsLoadingUntilASchedule() {
        Rig rig;
        AppState& app = rig.started();
        ScheduleCard card(app);
        QCOMPARE(card.objectName(), QString("schedule-card"));
        QCOMPARE(card.titleLabel()->text(), QString("Service schedule"));
        QVERIFY(control<QLabel>(&card, "schedule-next")->isHidden());
        QVERIFY(!control<QPushButton>(&card, "schedule-save")->isEnabled());
        QVERIFY(!card.editor());
        QVERIFY(shownText(&card, "Loading…"));
        card.setLoaded(std::nullopt); // a failed load keeps the card as it was
        QVERIFY(!card.editor());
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
                 QString("Times are in this computer’s time zone (America/Chicago)."));
        QVERIFY(!c.shown("schedule-needs-service"));

        c.find<QPushButton>("sched-preset-midweek")->click();
        const Doc reply{
            {"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service"),
                                  block("wed", "18:30", "20:30", "Rehearsal")}},
            {"pre_roll_min", 20},
            {"post_roll_min", 15},
            {"next_block", Doc{{"day", "wed"}, {"start", "18:30"}, {"label", "Rehearsal"}}}};
        c.rig.service().replies["POST /schedule"] = reply;
        c.save();
        const Doc sent{{"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service"),
                                             block("wed", "18:30", "20:30", "Rehearsal")}},
                       {"pre_roll_min", 30},
                       {"post_roll_min", 15},
                       {"confirm_long", true}};
        QCOMPARE(c.saves(), QList<Doc>{sent});
        QCOMPARE(c.rig.app->message(), QString("Service schedule saved"));
        QCOMPARE(c.find<QLabel>("schedule-next")->text(), QString("Next: Wed 6:30 PM · Rehearsal"));
        QCOMPARE(c.find<QLineEdit>("sched-pre-roll")->text(), QString("20"));
        // The reply has no "tz": the status's, then this computer.
        QCOMPARE(c.find<QLabel>("sched-footnote")->text(),
                 QString("Times are in this computer’s time zone (this computer)."));
    }

    void longBlocksAreAskedAboutBeforeSaving() {
        CardRig c(Doc{{"blocks", QJsonArray{block("sun", "08:00", "13:00", "Service")}}});
        c.save();
        QDialog* dialog = openDialog("soft-cap-dialog");
        QVERIFY(dialog);
        c.answer(dialog, "soft-cap-change");
        QVERIFY(!openDialog("soft-cap-dialog"));
        QVERIFY(c.saves().isEmpty());

        c.save();
        dialog = openDialog("soft-cap-dialog");
        QVERIFY(dialog);
        c.answer(dialog, "soft-cap-keep");
        QCOMPARE(c.saves().size(), 1);
        QCOMPARE(c.saves()[0]["confirm_long"], QJsonValue(true));
    }

    void aRefusedScheduleStaysInTheEditor() {
        const Doc stored{
            {"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service")}},
            {"next_block", Doc{{"day", "sun"}, {"start", "09:00"}, {"label", "Service"}}}};
        CardRig c(stored);
        c.rig.service().refusals["POST /schedule"] = "Two blocks overlap";
        c.find<QPushButton>("sched-row-0-wed")->click();
        c.save();
        QCOMPARE(c.saves().size(), 1);
        QCOMPARE(c.rig.app->message(), QString("Two blocks overlap"));
        QVERIFY(c.find<QPushButton>("sched-row-0-wed")->isChecked());
        QCOMPARE(static_cast<ScheduleEditor*>(c.card->editor())->schedule()->blocks[0].day,
                 QString("wed"));
        QCOMPARE(c.find<QLabel>("schedule-next")->text(), QString("Next: Sun 9:00 AM · Service"));
        QVERIFY(c.find<QPushButton>("schedule-save")->isEnabled());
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
        CardRig c(Doc{{"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service")}}},
                  Doc{{"state", "ready"}, {"config", Doc{{"console", console}}}});
        auto* save = c.find<QPushButton>("schedule-save");
        QVERIFY(save->isEnabled());
        QVERIFY(!c.shown("schedule-needs-service"));

        c.find<QComboBox>("sched-row-0-type")->activated(int(blockKinds().indexOf("Rehearsal")));
        QCOMPARE(save->isEnabled(), demo);
        QCOMPARE(c.shown("schedule-needs-service"), !demo);
        QCOMPARE(c.find<QLabel>("schedule-needs-service")->text(),
                 QString("Add at least one Service time to save."));

        c.find<QToolButton>("sched-remove-0")->click();
        QVERIFY(!save->isEnabled()); // no blocks at all
    }

    void aPollLeavesTheFieldBeingTypedIn() {
        CardRig c(Doc{{"blocks", QJsonArray{block("sun", "09:00", "12:00", "Service")}}});
        c.card->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c.card.get()));
        QWidget* editor = c.card->editor();
        auto* field = c.find<QLineEdit>("sched-row-0-start");
        typeInto(field, "7:3");
        const int polls = c.rig.service().count("GET /status");
        c.rig.clock.advance(2s);
        QCOMPARE(c.rig.service().count("GET /status"), polls + 1);
        QCOMPARE(c.card->editor(), editor);
        QCOMPARE(c.find<QLineEdit>("sched-row-0-start"), field);
        QVERIFY(field->hasFocus());
        QCOMPARE(field->text(), QString("7:3"));
        QVERIFY(errorOf(c.card.get(), "sched-row-0-start")->isVisibleTo(c.card.get()));
    }
};

QTEST_MAIN(TestScheduleEditor)
#include "test_schedule_editor.moc"
