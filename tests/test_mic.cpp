/*
 * Runs the app's microphone permission handling against fakes on virtual time, and checks what the
 * native side is asked, what is posted to the service and which state the app then holds. In the
 * channel tests, a scripted reply table feeds the fake channel, the access object reads it, and
 * the app posts changes to the fake service. The order matters: the access object is set before
 * the app is built, the start makes its own first sync, and records are cleared before the step
 * under test. Other tests use a device list instead of the channel, or call the device access
 * directly.
 */
#include "app_state/app_state.h"
#include "platform/mic_access.h"
#include "support/app_rig.h"
#include "support/fake_channel.h"

#include <QTest>

namespace {
// Stands for a missing value on both sides: a channel reply with no content, and an app that has
// told the service no state yet.
const QString none = QStringLiteral("<none>");
const QString fails = QStringLiteral("<fails>"); // the native side raises

QVariant replyFor(const QString& text) {
    return text == none ? QVariant() : QVariant(text);
}

// Must match the fake service's record character for character, so the JSON stays compact, as in
// {"mic_permission":"denied"}.
QString told(const QString& state) {
    return QStringLiteral("POST /host {\"mic_permission\":\"%1\"}").arg(state);
}

// A service on virtual time whose native side answers the "tessil/mic" channel from `replies`.
struct MicRig {
    // Shared with the access object, so a test can read the calls the app caused through it.
    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
    QHash<QString, QString> replies; // method → state text, none or fails
    // Declared after the channel and the replies, so it is destroyed before them and the app never
    // outlives the table its answers come from.
    Rig rig;

    MicRig() {
        // The table is read at each call, so a test can change the replies after the start. The
        // lambda holds this object's address, so a MicRig must stay where it was built.
        channel->answer = [this](const QString& method) {
            const QString reply = replies.value(method, none);
            if (reply == fails)
                throw MissingHandler(QStringLiteral("no handler for tessil/mic"));
            // With status "not_determined" and request "denied", a status call after the prompt
            // returns "denied". A failing request has already thrown above, so it leaves the
            // status as it was.
            if (method == QLatin1String("request") && reply != none)
                replies[QStringLiteral("status")] = reply; // the operator's answer stands
            return replyFor(reply);
        };
        rig.mic = std::make_shared<ChannelMicAccess>(channel);
    }
    // Started with `last` told to the service (none: nothing told), the records then cleared.
    AppState& started(const QString& last) {
        // Only the status is set. A prompt during the start would find no request entry and get an
        // empty reply, which leaves this state in place.
        replies[QStringLiteral("status")] = last;
        rig.started();
        clear();
        return *rig.app;
    }
    // Empties the records only; scripted replies and refusals stay in force.
    void clear() {
        channel->calls.clear();
        rig.service().calls.clear();
        rig.log.clear();
    }
    void soundOn(bool on) {
        // The app learns whether sound is on from the reply to its own host post, so a prompt that
        // depends on sound can only follow a post.
        rig.service().replies[QStringLiteral("POST /host")] = {{"audio_enabled", on}};
    }
    QStringList hostCalls() const { return rig.worker->nextClient->calls.filter("POST /host"); }
    // Each poll gets its own two-second step, so fifteen of them cover thirty seconds.
    void poll(int times) {
        for (int i = 0; i < times; ++i)
            rig.clock.advance(2s);
    }
};
} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus "_data" supplies
// its rows.
class TestMic : public QObject {
    Q_OBJECT
private slots:
    void syncMic_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QString>("prompted"); // request's reply
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QString>("micStatus");

        const QStringList status{"status"};
        const QStringList both{"status", "request"};
        QTest::newRow("first state told") << none << false << "denied" << true << none << status
                                          << QStringList{told("denied")} << "denied";
        QTest::newRow("refusal told once")
            << "denied" << false << "denied" << true << none << status << QStringList() << "denied";
        QTest::newRow("change told") << "denied" << false << "granted" << true << none << status
                                     << QStringList{told("granted")} << "granted";
        QTest::newRow("other states passed on")
            << none << false << "restricted" << true << none << status
            << QStringList{told("restricted")} << "restricted";
        // An unknown state neither reaches the service nor replaces the state last told.
        QTest::newRow("unknown never told") << "denied" << false << "unknown" << true << none
                                            << status << QStringList() << "denied";
        QTest::newRow("no answer is unknown")
            << none << false << none << true << none << status << QStringList() << none;
        // Asking is allowed here, yet no request follows, because only an undetermined state leads
        // to a prompt.
        QTest::newRow("native failure is unknown")
            << none << true << fails << true << none << status << QStringList() << none;
        QTest::newRow("undetermined, no asking: sent once")
            << "not_determined" << false << "not_determined" << true << none << status
            << QStringList() << "not_determined";
        // The state is unchanged but is posted again, since asking needs the reply that says
        // whether sound is on. Without asking, as in the row above, the same state posts nothing.
        QTest::newRow("undetermined, sound off: told, no prompt")
            << "not_determined" << true << "not_determined" << false << "granted" << status
            << QStringList{told("not_determined")} << "not_determined";
        // The full path: status gives "not_determined", the post of it returns sound on, the
        // request gives "granted", and that is posted as a second change.
        QTest::newRow("undetermined, sound on: prompt granted")
            << none << true << "not_determined" << true << "granted" << both
            << QStringList{told("not_determined"), told("granted")} << "granted";
        QTest::newRow("prompt refused")
            << "not_determined" << true << "not_determined" << true << "denied" << both
            << QStringList{told("not_determined"), told("denied")} << "denied";
        QTest::newRow("prompt unanswered")
            << "not_determined" << true << "not_determined" << true << fails << both
            << QStringList{told("not_determined")} << "not_determined";
        // The request reply is set to "granted" so that a wrong prompt would show up in the calls,
        // the posts and the final state.
        QTest::newRow("decided state never prompts")
            << "denied" << true << "denied" << true << "granted" << status << QStringList()
            << "denied";
    }
    void syncMic() {
        QFETCH(QString, last);
        QFETCH(bool, ask);
        QFETCH(QString, state);
        QFETCH(bool, sound);
        QFETCH(QString, prompted);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, posted);
        QFETCH(QString, micStatus);
        MicRig mic;
        AppState& app = mic.started(last);
        // Checks the starting point, because the expected posts depend on what the service was
        // already told.
        QCOMPARE(app.micStatus().value_or(none), last);
        mic.soundOn(sound);
        mic.replies = {{"status", state}, {"request", prompted}};
        // The coroutine reads its captures from the lambda object, a temporary that lives until
        // this statement ends. The task must therefore finish inside settled() and not be kept for
        // later.
        settled(mic.rig.clock, [&]() -> QCoro::Task<bool> {
            co_await app.syncMic(ask);
            co_return true;
        }());
        QCOMPARE(mic.channel->calls, asked);
        // last() needs a non-empty list. The comparison above ends the test on a mismatch, and
        // every row expects at least a status call.
        QCOMPARE(mic.channel->arguments.last(), QVariant()); // no arguments
        QCOMPARE(mic.hostCalls(), posted);
        QCOMPARE(app.micStatus().value_or(none), micStatus);
        // Holds for the failing rows too: an exception from the native side is treated as no
        // answer and is not logged.
        QCOMPARE(mic.rig.log, QStringList());
    }

    // The start syncs with asking allowed, so sound must be set before it. With sound off the
    // state stays undetermined.
    void keepReadyPromptsOnlyWhenSoundIsOn() {
        for (const bool sound : {false, true}) {
            MicRig mic;
            mic.replies = {{"status", "not_determined"}, {"request", "granted"}};
            mic.soundOn(sound);
            AppState& app = mic.rig.started();
            QCOMPARE(mic.channel->calls.contains("request"), sound);
            QCOMPARE(app.micStatus(), sound ? "granted" : "not_determined");
        }
    }

    void failedReportIsLoggedAndToldAgain() {
        MicRig mic;
        AppState& app = mic.started("not_determined");
        mic.replies["status"] = "denied";
        mic.rig.service().refusals["POST /host"] = "host is busy";
        settled(mic.rig.clock, [&]() -> QCoro::Task<bool> {
            co_await app.syncMic();
            co_return true;
        }());
        // A refused post leaves the last told state alone. The next sync still sees "denied"
        // differ from "not_determined" and posts it again.
        QCOMPARE(app.micStatus(), "not_determined");
        QCOMPARE(mic.rig.log, QStringList{"microphone permission: host is busy"});
        mic.rig.service().refusals.clear();
        // QCoro tasks start running when called, so dropping the task is fine here; settling the
        // clock lets it finish.
        app.syncMic();
        mic.rig.clock.settle();
        // The fake records refused calls as well, so both attempts appear.
        QCOMPARE(mic.hostCalls(), (QStringList{told("denied"), told("denied")}));
        QCOMPARE(app.micStatus(), "denied");
    }

    void nothingWithoutAService() {
        MicRig mic;
        // The app is built but not started, so a sync has no service to report to and doesn't even
        // query the channel.
        AppState& app = mic.rig.build();
        mic.replies["status"] = "granted";
        app.syncMic(true);
        mic.rig.clock.settle();
        QCOMPARE(mic.channel->calls, QStringList());
        QCOMPARE(app.micStatus(), std::nullopt);
    }

    // Linux: a capture device is the permission, so a plugged-in interface shows up as granted
    // at the next periodic sync, and the syncs stop there.
    void pluggedInDeviceIsGrantedByTheFifteenthPoll() {
        QStringList devices;
        int looks = 0;
        Rig rig;
        // Captures by reference, so devices added later are seen. Both variables are declared
        // before the rig and outlive it.
        rig.mic = std::make_shared<DeviceMicAccess>([&] {
            ++looks;
            return devices;
        });
        AppState& app = rig.started();
        QCOMPARE(app.micStatus(), MicState::noInputDevice);
        devices << "USB Audio CODEC";
        // The start has already looked once; only looks made by polling count from here.
        looks = 0;
        // Fourteen polls make 28 seconds, one short of the sync.
        for (int i = 0; i < 14; ++i)
            rig.clock.advance(2s);
        QCOMPARE(looks, 0);
        rig.clock.advance(2s);
        QCOMPARE(looks, 1);
        QCOMPARE(app.micStatus(), MicState::granted);
        QCOMPARE(rig.service().calls.filter("POST /host").last(), told("granted"));
        // Forty-five polls would hold three more syncs if a granted state did not end them.
        for (int i = 0; i < 45; ++i)
            rig.clock.advance(2s);
        QCOMPARE(looks, 1);
    }

    void failedPollsAreNotCounted() {
        MicRig mic;
        mic.started("denied");
        mic.rig.service().refusals["GET /status"] = "busy";
        // Twenty failures exceed the fifteen polls a sync needs, so counting them would already
        // have caused a status call. Fifteen successful polls are then needed in full.
        mic.poll(20);
        QCOMPARE(mic.channel->calls, QStringList());
        mic.rig.service().refusals.clear();
        mic.poll(15);
        QCOMPARE(mic.channel->calls, QStringList{"status"});
    }

    void deviceAnswer_data() {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("state");
        QTest::newRow("a capture device")
            << QStringList{"Built-in Audio Analog Stereo"} << "granted";
        QTest::newRow("none") << QStringList() << "no_input_device";
    }
    void deviceAnswer() {
        QFETCH(QStringList, devices);
        QFETCH(QString, state);
        FakeClock clock;
        DeviceMicAccess access([devices] { return devices; });
        QCOMPARE(settled(clock, access.status()), state);
        QCOMPARE(settled(clock, access.request()), state); // nothing to ask for
    }

    // A line counts when it has a capture part, whatever else the card does. Names come out in
    // listing order, and the last line needs no line feed.
    void captureDevices_data() {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no cards") << QString() << QStringList();
        QTest::newRow("playback only")
            << "00-03: HDMI 0 : HDMI 0 : playback 1\n00-07: HDMI 1 : HDMI 1 : playback 1\n"
            << QStringList();
        QTest::newRow("a card that captures among others")
            << "00-00: ALC3246 Analog : ALC3246 Analog : playback 1 : capture 1\n"
               "00-03: HDMI 0 : HDMI 0 : playback 1\n"
               "01-00: USB Audio : USB Audio : playback 1 : capture 1\n"
            << QStringList{"ALC3246 Analog", "USB Audio"};
        QTest::newRow("capture only, no trailing line feed")
            << "02-00: X32 : X32 : capture 1" << QStringList{"X32"};
    }
    void captureDevices() {
        QFETCH(QString, listing);
        QFETCH(QStringList, names);
        QCOMPARE(DeviceMicAccess::captureDevices(listing), names);
    }

    // Each row starts with nothing told. Unlike a plain sync, the fix prompts without first
    // posting "not_determined", so only the outcome is posted.
    void fixMic_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("prompted");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("linkOpened");

        const QString allowed = QStringLiteral("Tessil can listen to the board now.");
        // Taken from the function itself, so its wording is not pinned here, while the other two
        // messages are.
        const QString instruction = micAccessAdvice();
        QTest::newRow("prompt granted") << "not_determined"
                                        << "granted" << QStringList{"status", "request"}
                                        << QStringList{told("granted")} << allowed << false;
        // The sync after the instruction sees the refusal already told.
        QTest::newRow("prompt refused") << "not_determined"
                                        << "denied" << QStringList{"status", "request", "status"}
                                        << QStringList{told("denied")} << instruction << true;
        // The prompt would have been granted, so the expected second status call proves that a
        // refusal goes straight to the instruction.
        QTest::newRow("refused before: no prompt")
            << "denied"
            << "granted" << QStringList{"status", "status"} << QStringList{told("denied")}
            << instruction << true;
        QTest::newRow("no input device")
            << "no_input_device" << QString() << QStringList{"status", "status"}
            << QStringList{told("no_input_device")}
            << "Tessil doesn't see an audio input on this computer. Connect the board's USB cable; "
               "Tessil notices it within half a minute."
            << false;
        // Without an answer there is no state to post, but the user still gets the instruction and
        // the link.
        QTest::newRow("no answer") << fails << fails << QStringList{"status", "status"}
                                   << QStringList() << instruction << true;
    }
    void fixMic() {
        QFETCH(QString, state);
        QFETCH(QString, prompted);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, posted);
        QFETCH(QString, message);
        QFETCH(bool, linkOpened);
        MicRig mic;
        AppState& app = mic.started(none);
        QList<QUrl> opened;
        // Records the link in place of opening it, and reports success to the app.
        mic.rig.urlOpener = [&opened](const QUrl& url) {
            opened << url;
            return true;
        };
        mic.replies = {{"status", state}, {"request", prompted}};
        const QString link = QStringLiteral("https://help.example.org/microphone");
        // The action picks the microphone fix, and the address beside it is the one opened with
        // the instruction.
        const ReadinessReason reason(QJsonObject{
            {"code", "mic"}, {"fix", QJsonObject{{"action", "mic_permission"}, {"url", link}}}});
        settled(mic.rig.clock, [&]() -> QCoro::Task<bool> {
            co_await app.fixReadiness(reason);
            co_return true;
        }());
        QCOMPARE(mic.channel->calls, asked);
        QCOMPARE(mic.hostCalls(), posted);
        QCOMPARE(app.message(), message);
        QCOMPARE(opened, linkOpened ? QList<QUrl>{QUrl(link)} : QList<QUrl>());
        // Checked for every row, so the re-check happens even after a refusal or a native failure.
        QCOMPARE(mic.rig.service().count("POST /readiness"), 1); // the re-check follows
    }
};

// Runs without a GUI application object, so the tests need no display.
QTEST_GUILESS_MAIN(TestMic)
#include "test_mic.moc"
