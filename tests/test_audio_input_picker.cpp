/*
 * Drives the audio input picker through its own controls and checks what it shows and which
 * requests it sends to an in-memory service. A test builds a Fixture around a devices document,
 * calls open() to create and show the picker, then clicks or types and runs virtual time with
 * settle() or advance(). Replies, refusals and the slow set sit in the shared fake client, so a
 * test can swap them midway and the next request gets a different answer. Checks made straight
 * after a click, before the clock runs, cover what the picker must do at once.
 */
#include "support/fake_clock.h"
#include "support/fake_worker.h"
#include "support/find.h"
#include "views/audio_input_picker.h"
#include "views/level_meter.h"
#include "wording/language.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {
// The service's side in memory; the calls named in `slow` answer only after 3 s of virtual time,
// as a real level reading does.
class SlowWorkerClient : public FakeWorkerClient {
public:
    explicit SlowWorkerClient(FakeClock& clock) : clock_(clock) {}
    // Looked up at each call, so a test may change it between requests. A key is the method, one
    // space and the path, without the body.
    QSet<QString> slow; // "POST /audio/levels"

    // The base class is called after the wait, so a slow request is recorded and its reply or
    // refusal chosen at the end of the 3 s, not when it was made. The arguments are taken by value
    // because the coroutine still needs them once it has been suspended.
    QCoro::Task<QJsonObject> call(QByteArray method, QString path, std::optional<JsonBody> body,
                                  std::optional<milliseconds> limit, Shape shape) override {
        if (slow.contains(QString::fromLatin1(method) + ' ' + path)) {
            auto wait = clock_.sleep(3s);
            co_await std::move(wait);
        }
        auto answered = FakeWorkerClient::call(method, path, body, limit, shape);
        co_return co_await std::move(answered);
    }

private:
    FakeClock& clock_;
};

// One mono and one four-channel input, so the subtitles cover both "1 input" and "4 inputs". Tests
// that pull the second one out keep twoInputs[0], so the order matters.
const QJsonArray twoInputs{QJsonObject{{"name", "MacBook Pro Microphone"}, {"channels", 1}},
                           QJsonObject{{"name", "DM3 USB"}, {"channels", 4}}};

// An empty `saved` stands for no stored choice, which leaves the console's own card checked. `map`
// goes from USB channel, as a string key, to console channel, with 0 for none: {"1": 3, "2": 0}
// fills box map-1 with 3 and leaves map-2 empty.
QJsonObject devicesDoc(const QString& saved = {}, QJsonObject map = {}) {
    return {{"devices", twoInputs},
            {"default", QJsonObject{{"device", "DM3 USB"}, {"present", true}}},
            {"saved", QJsonObject{{"device", saved}}},
            {"channel_map", map}};
}

// A picker on a fake service and virtual time, counting its change callbacks.
struct Fixture {
    // Member order matters: the client keeps a reference to the clock, and the picker holds a
    // callback into this struct. Members are destroyed in reverse, so the picker goes first and
    // the clock last.
    FakeClock clock;
    std::shared_ptr<SlowWorkerClient> service = std::make_shared<SlowWorkerClient>(clock);
    int changes = 0;
    std::unique_ptr<AudioInputPicker> picker;

    // The reply has to be in place before open(), because opening already requests the devices.
    explicit Fixture(const QJsonObject& doc = devicesDoc()) {
        service->replies["GET /audio/devices"] = doc;
    }
    // The callback captures `this`, so the Fixture must stay where it is while the picker lives.
    // settle() does not run out a 3 s wait: with a slow devices request the picker is still
    // loading when this returns.
    AudioInputPicker& open() {
        picker = std::make_unique<AudioInputPicker>(service, [this]() -> QCoro::Task<> {
            ++changes;
            co_return;
        });
        picker->show();
        clock.settle();
        return *picker;
    }
    // shown() and text() use the result directly, so they are for controls that exist. To check
    // that a control is gone, the tests call findChild and expect null.
    template <class T = QWidget> T* find(const QString& id) { return control<T>(picker.get(), id); }
    // isVisibleTo asks whether the control would show if the picker did, so the answer does not
    // depend on the picker's own window state.
    bool shown(const QString& id) { return find(id)->isVisibleTo(picker.get()); }
    QString text(const QString& id) { return find<QLabel>(id)->text(); }
    // Recorded calls read "METHOD path body". The space after the key keeps "POST /audio/device"
    // from matching a longer path such as "/audio/devices"; that key has 18 characters, so its
    // JSON starts at index 19. Without a matching call the result is an empty object, which fails
    // a comparison with any real body.
    QJsonObject lastBody(const QString& key) {
        // The index is signed so that an empty list starts at -1 and skips the loop.
        for (qsizetype i = service->calls.size() - 1; i >= 0; --i)
            if (service->calls[i].startsWith(key + ' '))
                return QJsonDocument::fromJson(service->calls[i].mid(key.size() + 1).toUtf8())
                    .object();
        return {};
    }
};
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for its
// namesake, which then runs once per row. Fixtures are local to the test functions, so service
// state and unsaved edits do not carry over from one row to the next.
class TestAudioInputPicker : public QObject {
    Q_OBJECT
private slots:
    // JSON numbers are doubles and may lie far outside int. The expected count is cut to a whole
    // number and held between 0 and 2147483647: 2.9 gives 2, -1e300 gives 0 and 1e300 gives the
    // maximum.
    void channelCountsAreHeldToWholeCounts_data() {
        QTest::addColumn<QJsonValue>("channels");
        QTest::addColumn<QString>("shown");
        QTest::newRow("huge") << QJsonValue(1e300) << "2147483647 inputs";
        // The cast comes before the shift because 1 << 40 does not fit a 32-bit int.
        QTest::newRow("past int") << QJsonValue(qint64(1) << 40) << "2147483647 inputs";
        QTest::newRow("negative huge") << QJsonValue(-1e300) << "0 inputs";
        QTest::newRow("fraction") << QJsonValue(2.9) << "2 inputs";
        // A digit inside a string is not converted; a value that is not a number counts as 0.
        QTest::newRow("text") << QJsonValue("8") << "0 inputs";
    }
    void channelCountsAreHeldToWholeCounts() {
        QFETCH(QJsonValue, channels);
        QFETCH(QString, shown);
        QJsonObject doc = devicesDoc();
        doc["devices"] = QJsonArray{QJsonObject{{"name", "Odd"}, {"channels", channels}}};
        Fixture f(doc);
        f.open();
        QCOMPARE(f.text("audio-device-Odd-subtitle"), shown);
    }
    void loadsThenOffersTheInputs() {
        Fixture f;
        // Must be set before open(), so that the first load is held back and the progress bar can
        // be seen while the options are still hidden.
        f.service->slow = {"GET /audio/devices"};
        f.open();
        QVERIFY(f.picker->findChild<QProgressBar*>()->isVisibleTo(f.picker.get()));
        QVERIFY(!f.shown("audio-input-picker"));
        f.clock.advance(3s);
        QVERIFY(!f.picker->findChild<QProgressBar*>()->isVisibleTo(f.picker.get()));
        QVERIFY(f.shown("audio-input-picker"));
        // Nothing is saved in this document, so the console's own card is the checked option.
        QVERIFY(f.find<QRadioButton>("audio-device-default")->isChecked());
        QCOMPARE(f.find<QRadioButton>("audio-device-default")->text(),
                 QString("The console's own USB card"));
        QCOMPARE(f.text("audio-device-MacBook Pro Microphone-subtitle"), QString("1 input"));
        QCOMPARE(f.text("audio-device-DM3 USB-subtitle"), QString("4 inputs"));
        QVERIFY(!f.shown("audio-off-note"));
        QVERIFY(!f.shown("audio-input-error"));
    }

    void optionsFollowTheDocument_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QStringList>("options"); // identifier → subtitle
        QTest::addColumn<QString>("checked");
        QTest::newRow("card connected")
            << devicesDoc() << QStringList{"audio-device-default=Right now: DM3 USB"}
            << "audio-device-default";
        QJsonObject unplugged = devicesDoc();
        unplugged["default"] = QJsonObject{{"device", "DM3 USB"}, {"present", false}};
        QTest::newRow("card unplugged")
            << unplugged
            << QStringList{"audio-device-default=Looking for DM3 USB — not connected right now."}
            << "audio-device-default";
        // With every field absent the picker still offers the console's card and checks it, so
        // there is always something to save.
        QTest::newRow("no card known")
            << QJsonObject{}
            << QStringList{"audio-device-default=None found for this console — pick an input "
                           "below."}
            << "audio-device-default";
        // A saved input that is missing from the device list still gets its own checked option.
        // Otherwise the picker would show a choice that differs from the stored one.
        QTest::newRow("saved input gone, no inputs")
            << QJsonObject{{"saved", QJsonObject{{"device", "Old Box"}}}}
            << QStringList{"audio-device-default=None found for this console — pick an input "
                           "below.",
                           QString("audio-device-Old Box=Not on this %1 right now")
                               .arg(computerWord())}
            << "audio-device-Old Box";
    }
    void optionsFollowTheDocument() {
        QFETCH(QJsonObject, doc);
        QFETCH(QStringList, options);
        QFETCH(QString, checked);
        Fixture f(doc);
        f.open();
        for (const QString& option : options) {
            const QString id = option.section('=', 0, 0);
            // section('=', 1) returns everything after the first '=', so a subtitle may itself
            // contain that sign.
            QCOMPARE(f.text(id + "-subtitle"), option.section('=', 1));
        }
        const auto radios = f.picker->findChildren<QRadioButton*>();
        // The total is compared just for documents without devices, where the row lists the
        // complete set. The card rows name one option, while the picker also has a radio for each
        // of the two inputs.
        if (doc.value("devices").toArray().isEmpty())
            QCOMPARE(radios.size(), options.size());
        QVERIFY(f.find<QRadioButton>(checked)->isChecked());
    }

    void messagesAndNotes() {
        Fixture failing;
        // Fixture has already stored a reply for this request; the refusal takes precedence over
        // it.
        failing.service->refusals["GET /audio/devices"] = "down";
        failing.open();
        QVERIFY(!failing.shown("audio-input-picker"));
        QVERIFY(!failing.picker->findChild<QProgressBar*>()->isVisibleTo(failing.picker.get()));
        QCOMPARE(failing.text("audio-input-error"),
                 QString("Tessil couldn't list this %1's audio inputs.").arg(computerWord()));

        QJsonObject doc = devicesDoc();
        // Unlike a failed load, this document still carries devices, so the error text appears
        // above usable options instead of replacing them.
        doc["support_missing"] = true;
        doc["enabled"] = false;
        Fixture f(doc);
        f.open();
        QVERIFY(f.shown("audio-input-picker")); // still usable
        QVERIFY(f.shown("audio-off-note"));
        QCOMPARE(f.text("audio-input-error"),
                 "This copy of Tessil can't use audio. " + updateAdvice());
    }

    // A reading repaints the same meters; a failed one keeps them; nothing is read unasked.
    void levelsReadInPlace() {
        Fixture f;
        f.service->slow = {"POST /audio/levels"};
        // One peak per case: -60 is the bottom of the scale and gives 0, -0.5 lands just under
        // full, 3.0 is held at 1, and text gives 0. Two of the four therefore count as signal in
        // the summary.
        f.service->replies["POST /audio/levels"] =
            QJsonObject{{"peak_dbfs", QJsonArray{-60.0, -0.5, 3.0, "loud"}}};
        f.open();
        QVERIFY(
            !f.picker->findChild<LevelBars*>("level-bars-DM3 USB")->isVisibleTo(f.picker.get()));
        auto* levels = f.find<QPushButton>("levels-DM3 USB");
        auto* other = f.find<QPushButton>("levels-MacBook Pro Microphone");
        levels->click();
        // Checked before the clock runs: the press itself must lock the Levels buttons of both
        // inputs, so a second reading cannot start during the first. The pressed one alone changes
        // its text.
        QCOMPARE(levels->text(), QString("Listening…"));
        QVERIFY(!levels->isEnabled());
        QVERIFY(!other->isEnabled());
        QCOMPARE(other->text(), QString("Levels"));
        f.clock.advance(3s);
        // The channel count comes from the device's entry in the document, here 4.
        QCOMPARE(f.lastBody("POST /audio/levels"),
                 (QJsonObject{{"device", "DM3 USB"}, {"channels", 4}, {"seconds", 3.0}}));
        QCOMPARE(levels->text(), QString("Levels"));
        QVERIFY(other->isEnabled());
        auto* bars = f.find<LevelBars>("level-bars-DM3 USB");
        QVERIFY(bars->isVisibleTo(f.picker.get()));
        // Keeps the widget pointers, so the later comparisons test identity: a rebuilt set of
        // meters would fail even with equal values.
        const QList<LevelMeter*> meters = bars->meters();
        QCOMPARE(meters.size(), 4);
        QCOMPARE(meters[0]->fill(), 0.0);
        QVERIFY(meters[1]->fill() > 0.99 && meters[1]->fill() < 1.0);
        QCOMPARE(meters[2]->fill(), 1.0);
        QCOMPARE(meters[3]->fill(), 0.0);
        QCOMPARE(control<QLabel>(bars, "level-summary")->text(),
                 QString("2 of 4 channels have signal."));

        // Every peak is at or below -60, so this also fixes the boundary: exactly -60 is no
        // signal.
        f.service->replies["POST /audio/levels"] =
            QJsonObject{{"peak_dbfs", QJsonArray{-70.0, -90.0, -60.0, -61.0}}};
        levels->click();
        f.clock.advance(3s);
        QCOMPARE(bars->meters(), meters); // the same widgets, repainted
        QCOMPARE(meters[1]->fill(), 0.0);
        QCOMPARE(control<QLabel>(bars, "level-summary")->text(),
                 QString("No signal on any channel."));

        f.service->refusals["POST /audio/levels"] = "busy";
        levels->click();
        f.clock.advance(3s);
        QCOMPARE(f.text("audio-input-error"),
                 QString("Levels aren't available right now — try again after the service."));
        QCOMPARE(bars->meters(), meters);
        QVERIFY(levels->isEnabled());

        // A minute of virtual time would bring out a repeating timer; the count must not move
        // while the picker is hidden.
        const int asked = f.service->count("POST /audio/levels");
        f.picker->hide();
        f.clock.advance(60s);
        QCOMPARE(f.service->count("POST /audio/levels"), asked);
    }

    void channelMapFromTheDocument() {
        // A JSON object orders its keys as text, which puts "10" before "2", yet the boxes are
        // expected in numeric order. "left" is no channel number and gets no box; 0 and null both
        // give an empty box.
        QJsonObject doc = devicesDoc({}, {{"10", 12}, {"2", 0}, {"1", 3}, {"left", 4}, {"3", {}}});
        doc["routing_read"] = true;
        Fixture f(doc);
        f.open();
        QVERIFY(!f.shown("channel-map-body"));
        QCOMPARE(f.text("channel-map-subtitle"),
                 QString("Read from the console's card routing at the start of each service. "
                         "Fill this in only to override it."));
        f.find<QToolButton>("channel-map-toggle")->click();
        QVERIFY(f.shown("channel-map-body"));
        QStringList boxes;
        // Takes in every line edit in the picker, so an extra box or a changed order fails the
        // comparison.
        for (QLineEdit* box : f.picker->findChildren<QLineEdit*>())
            boxes << box->objectName() + '=' + box->text();
        QCOMPARE(boxes, (QStringList{"map-1=3", "map-2=", "map-3=", "map-10=12"}));

        Fixture plain;
        plain.open();
        QCOMPARE(plain.text("channel-map-subtitle"),
                 QString("USB channel → console channel. Leave a box empty when that USB channel "
                         "carries no console channel."));
    }

    // A list longer than any church has is cut: the first inputs are offered with a line
    // counting the rest, and one input's channels are as many as an interface may have.
    void longListsAreCapped_data() {
        // At most 50 inputs are offered, plus the console's card, and at most 128 channels. So 51
        // inputs give 51 radios and "1 more not shown", and 10000 leave 9950 over.
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("channels"); // in the channel map and the levels read
        QTest::addColumn<int>("offered");  // the console's own card and the first inputs
        QTest::addColumn<int>("shownChannels");
        QTest::addColumn<QString>("notShown");
        QTest::newRow("a few") << 3 << 4 << 4 << 4 << "";
        QTest::newRow("at the caps") << 50 << 128 << 51 << 128 << "";
        QTest::newRow("one over") << 51 << 129 << 51 << 128 << "1 more not shown";
        QTest::newRow("far over") << 10000 << 100000 << 51 << 128 << "9950 more not shown";
    }
    void longListsAreCapped() {
        QFETCH(int, inputs);
        QFETCH(int, channels);
        QJsonArray devices;
        for (int i = 0; i < inputs; ++i)
            devices.append(QJsonObject{{"name", QString("in-%1").arg(i)}, {"channels", 4}});
        QVariantMap entries; // a JSON object grows in quadratic time, a map does not
        QJsonArray peaks;
        for (int i = 1; i <= channels; ++i) {
            entries.insert(QString::number(i), i);
            peaks.append(-10.0);
        }
        const QJsonObject map = QJsonObject::fromVariantMap(entries);
        QJsonObject doc = devicesDoc();
        doc["devices"] = devices;
        doc["channel_map"] = map;
        Fixture f(doc);
        f.service->replies["POST /audio/levels"] = QJsonObject{{"peak_dbfs", peaks}};
        f.open();
        // QTEST compares with the row's column of that name, so these columns need no QFETCH.
        QTEST(int(f.picker->findChildren<QRadioButton*>().size()), "offered");
        QTEST(int(f.picker->findChildren<QLineEdit*>(QRegularExpression("^map-")).size()),
              "shownChannels");
        QFETCH(QString, notShown);
        QCOMPARE(f.shown("audio-inputs-not-shown"), !notShown.isEmpty());
        if (!notShown.isEmpty())
            QCOMPARE(f.text("audio-inputs-not-shown"), notShown);
        // in-0 comes first and so survives the cut. It declares 4 channels while the reply may
        // hold far more peaks, which shows that the number of meters follows the reply, up to 128.
        f.find<QPushButton>("levels-in-0")->click();
        f.clock.settle();
        QTEST(int(f.find<LevelBars>("level-bars-in-0")->meters().size()), "shownChannels");
    }

    void saveSendsTheChoice_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("choose");    // an option's identifier; empty: none
        QTest::addColumn<QStringList>("edits"); // "map-{n}=text"
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject map{{"1", 3}, {"2", 0}};
        // An empty device name with 0 channels stands for the console's own card. There is no
        // input_map, because no box was edited.
        QTest::newRow("untouched")
            << ""
            << "" << QStringList{} << QJsonObject{{"device", ""}, {"channels", 0}};
        QTest::newRow("an input chosen") << ""
                                         << "audio-device-DM3 USB" << QStringList{}
                                         << QJsonObject{{"device", "DM3 USB"}, {"channels", 4}};
        QTest::newRow("back to the console's card") << "DM3 USB"
                                                    << "audio-device-default" << QStringList{}
                                                    << QJsonObject{{"device", ""}, {"channels", 0}};
        // The name is kept, but no device entry is left to supply a channel count, so 0 is sent.
        QTest::newRow("saved input gone")
            << "Old Box"
            << "" << QStringList{} << QJsonObject{{"device", "Old Box"}, {"channels", 0}};
        // The spaces around 7 are trimmed. Box 1 was not touched but goes along with its 3, since
        // an edited map is sent whole.
        QTest::newRow("one box edited sends every box")
            << ""
            << "" << QStringList{"map-2= 7 "}
            << QJsonObject{
                   {"device", ""}, {"channels", 0}, {"input_map", QJsonObject{{"1", 3}, {"2", 7}}}};
        QTest::newRow("an emptied box sends 0")
            << ""
            << "" << QStringList{"map-1="}
            << QJsonObject{
                   {"device", ""}, {"channels", 0}, {"input_map", QJsonObject{{"1", 0}, {"2", 0}}}};
    }
    void saveSendsTheChoice() {
        QFETCH(QString, saved);
        QFETCH(QString, choose);
        QFETCH(QStringList, edits);
        QFETCH(QJsonObject, body);
        Fixture f(devicesDoc(saved, {{"1", 3}, {"2", 0}}));
        f.open();
        if (!choose.isEmpty())
            f.find<QRadioButton>(choose)->click();
        f.find<QToolButton>("channel-map-toggle")->click();
        for (const QString& edit : edits) {
            auto* box = f.find<QLineEdit>(edit.section('=', 0, 0));
            // Selecting the old text makes the first key replace it instead of adding to it.
            box->selectAll();
            // Typing an empty string would press no key and leave the box as it was, so a
            // Backspace removes the selection.
            if (edit.section('=', 1).isEmpty())
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClicks(box, edit.section('=', 1));
        }
        f.find<QPushButton>("save-audio-input")->click();
        f.clock.settle();
        // The whole body is compared, so an input_map sent without an edit fails too.
        QCOMPARE(f.lastBody("POST /audio/device"), body);
    }

    void saveReloadsThenRunsTheCallback() {
        Fixture f;
        f.service->slow = {"POST /audio/device"};
        f.open();
        auto* save = f.find<QPushButton>("save-audio-input");
        save->click();
        QVERIFY(!save->isEnabled());
        // Swapped while the save is still waiting, so the checked radio below can only come from a
        // load made after the click.
        f.service->replies["GET /audio/devices"] = devicesDoc("DM3 USB");
        f.clock.advance(3s);
        QVERIFY(save->isEnabled());
        // One load from open() and one after the save.
        QCOMPARE(f.service->count("GET /audio/devices"), 2);
        QVERIFY(f.find<QRadioButton>("audio-device-DM3 USB")->isChecked());
        QCOMPARE(f.text("audio-input-saved"),
                 QString("Saved — Tessil uses this input from the next service."));
        QCOMPARE(f.changes, 1);

        // A refused save must neither run the callback nor leave the button locked, so `changes`
        // stays at 1.
        f.service->refusals["POST /audio/device"] = "no";
        save->click();
        QVERIFY(!f.shown("audio-input-saved")); // cleared as the save starts
        f.clock.advance(3s);
        QCOMPARE(f.text("audio-input-error"), QString("The audio input couldn't be saved."));
        QCOMPARE(f.changes, 1);
        QVERIFY(save->isEnabled());

        f.service->refusals.clear();
        save->click();
        f.clock.advance(3s);
        QVERIFY(!f.shown("audio-input-error")); // the next load replaces the message
        QCOMPARE(f.changes, 2);
    }
    // A typo is refused with a word, never saved as "no channel".
    void aBoxThatIsNoChannelIsRefused_data() {
        // An empty box means no channel, so unreadable text must not be turned into that. "7.5" is
        // refused as well, not cut to 7, unlike a fractional channel count from the service.
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "x7";
        QTest::newRow("negative") << "-1";
        QTest::newRow("a fraction") << "7.5";
    }
    void aBoxThatIsNoChannelIsRefused() {
        QFETCH(QString, typed);
        Fixture f(devicesDoc({}, {{"1", 3}, {"2", 0}}));
        f.open();
        auto* box = f.find<QLineEdit>("map-2");
        box->selectAll();
        QTest::keyClicks(box, typed);
        f.find<QPushButton>("save-audio-input")->click();
        f.clock.settle();
        // Counted after settle(), so a request that the click had queued would have been recorded
        // by now.
        QCOMPARE(f.service->count("POST /audio/device"), 0);
        QCOMPARE(f.text("audio-input-error"),
                 QString("USB 2: “%1” isn't a console channel number. Type a number, or leave the "
                         "box empty.")
                     .arg(typed));
        // The test never presses the toggle: the picker itself has to unfold the section.
        QVERIFY(f.shown("channel-map-body")); // opened on the box to mend
        QCOMPARE(box->text(), typed);
        QVERIFY(!f.shown("audio-input-saved"));
        QVERIFY(f.find<QPushButton>("save-audio-input")->isEnabled());

        box->selectAll();
        QTest::keyClicks(box, "7");
        f.find<QPushButton>("save-audio-input")->click();
        f.clock.settle();
        // After the correction both boxes are sent, so the refused attempt has not lost the edit
        // or the untouched 3.
        QCOMPARE(f.lastBody("POST /audio/device").value("input_map").toObject(),
                 (QJsonObject{{"1", 3}, {"2", 7}}));
        QVERIFY(!f.shown("audio-input-error"));
    }

    // An input plugged in or pulled out while the picker is open shows when it is shown again
    // and at each Levels.
    void reloadsWhenShownAgainAndAtLevels_data() {
        QTest::addColumn<bool>("byLevels");
        QTest::newRow("shown again") << false;
        QTest::newRow("levels") << true;
    }
    void reloadsWhenShownAgainAndAtLevels() {
        QFETCH(bool, byLevels);
        Fixture f;
        f.open();
        QCOMPARE(f.text("audio-device-default-subtitle"), QString("Right now: DM3 USB"));
        QJsonObject pulled = devicesDoc();
        // The mono input stays, the four-channel one goes and a new one appears, so a single
        // reload must both add and remove options.
        pulled["devices"] =
            QJsonArray{twoInputs[0], QJsonObject{{"name", "Scarlett 2i2"}, {"channels", 2}}};
        pulled["default"] = QJsonObject{{"device", "DM3 USB"}, {"present", false}};
        f.service->replies["GET /audio/devices"] = pulled;
        if (byLevels) {
            // This input is still present after the reload, so the reading goes ahead and one
            // levels request is expected; showing the picker again makes none.
            f.find<QPushButton>("levels-MacBook Pro Microphone")->click();
        } else {
            f.picker->hide();
            f.picker->show();
        }
        f.clock.settle();
        QCOMPARE(f.text("audio-device-default-subtitle"),
                 QString("Looking for DM3 USB — not connected right now."));
        // Neither saved nor being chosen, so the vanished input loses its option altogether.
        QVERIFY(!f.picker->findChild<QWidget*>("audio-device-DM3 USB"));
        QCOMPARE(f.text("audio-device-Scarlett 2i2-subtitle"), QString("2 inputs"));
        QCOMPARE(f.service->count("POST /audio/levels"), byLevels ? 1 : 0);
    }

    // What the operator is choosing stays through a reload, even once the input is unplugged.
    void aChoiceBeingMadeSurvivesAReload() {
        Fixture f(devicesDoc({}, {{"1", 3}, {"2", 0}}));
        f.open();
        f.find<QRadioButton>("audio-device-DM3 USB")->click();
        auto* box = f.find<QLineEdit>("map-2");
        box->setFocus();
        QTest::keyClicks(box, "7");
        // The new document changes USB 1 from 3 to 5 and drops USB 2, so it conflicts with the
        // unsaved boxes in both ways.
        QJsonObject pulled = devicesDoc({}, {{"1", 5}});
        pulled["devices"] = QJsonArray{twoInputs[0]};
        f.service->replies["GET /audio/devices"] = pulled;
        f.picker->hide();
        f.picker->show();
        f.clock.settle();
        QVERIFY(f.find<QRadioButton>("audio-device-DM3 USB")->isChecked());
        QCOMPARE(f.text("audio-device-DM3 USB-subtitle"),
                 QString("Not on this %1 right now").arg(computerWord()));
        // The very same widget must remain; a rebuilt box would lose the cursor and focus in the
        // middle of typing.
        QCOMPARE(f.find<QLineEdit>("map-2"), box);
        QCOMPARE(box->text(), QString("7"));
        f.find<QPushButton>("save-audio-input")->click();
        f.clock.settle();
        // The unsaved map wins as a whole: USB 1 is sent as 3, not the reloaded 5. The channel
        // count drops to 0 because the chosen input is no longer listed.
        QCOMPARE(f.lastBody("POST /audio/device"),
                 (QJsonObject{{"device", "DM3 USB"},
                              {"channels", 0},
                              {"input_map", QJsonObject{{"1", 3}, {"2", 7}}}}));
        // Saved: the service's document again.
        QVERIFY(f.find<QRadioButton>("audio-device-default")->isChecked());
        // The save ends the hold on local edits. The 3 just sent gives way to the 5 in the
        // document, which the fake service does not update.
        QCOMPARE(f.find<QLineEdit>("map-1")->text(), QString("5"));
    }

    // A Levels press for an input pulled out meanwhile reads nothing.
    void levelsForAnInputGoneReadNothing() {
        Fixture f;
        f.open();
        QJsonObject pulled = devicesDoc();
        pulled["devices"] = QJsonArray{twoInputs[0]};
        f.service->replies["GET /audio/devices"] = pulled;
        // The press reloads the devices before it reads, and that reload removes this very row, so
        // the controls are looked up again afterwards instead of being kept in pointers.
        f.find<QPushButton>("levels-DM3 USB")->click();
        f.clock.settle();
        QCOMPARE(f.service->count("POST /audio/levels"), 0);
        QVERIFY(!f.picker->findChild<QWidget*>("levels-DM3 USB"));
        // Stopping early must still unlock the remaining Levels buttons.
        QVERIFY(f.find<QPushButton>("levels-MacBook Pro Microphone")->isEnabled());
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAudioInputPicker)
#include "test_audio_input_picker.moc"
