/*
 * Checks that a later start of the program gives its arguments to the copy already running, and
 * that this copy copes with malformed, silent or numerous peers. Session starts real processes in
 * a temporary home and judges them by exit code, shared log, socket file and control file.
 * FirstCopy instead holds a SingleInstance inside the test process on a fake clock; a test calls
 * claim() on it first, then reaches it through raw sockets from peerOf() or a full hand-over from
 * launchBeside(). Such a copy is served by this thread's event loop, so the tests must keep events
 * running while they wait. The socket path tests compute paths from made-up environments and start
 * nothing.
 */
#include "platform/app_log.h"
#include "platform/single_instance.h"
#include "support/app_home.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <future>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
const QString kBackground = u"--background"_s;
const QString kServiceUp = u"[worker] wrote the control file"_s;

// One user session in a temporary home: copies of the real program started in it share the
// runtime folder, the configuration and the log.
class Session {
public:
    Session() {
        // The member initialiser has already filled environment_ with the system's, so inHome()
        // builds on that; the changes below must follow, since this assignment replaces the whole
        // environment.
        environment_ = inHome(home_, environment_);
        environment_.remove(u"TESSIL_TEST"_s); // these copies keep a log
        environment_.insert(u"VQTESSIL_WORKER_CMD"_s, DEMO_SERVICE);
        environment_.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    }

    QProcess& launch(const QStringList& arguments) { return _start(arguments, environment_); }
    // The same user session (runtime folder) as `other`, with a home and settings of its own.
    void shareRuntimeOf(const Session& other) {
        // Just the runtime folder is taken over. Home and configuration still differ, so the two
        // sessions' sockets can share a folder and yet need different names.
        environment_.insert(u"XDG_RUNTIME_DIR"_s, other.environment_.value(u"XDG_RUNTIME_DIR"_s));
    }

    // As a timer of the user's service manager starts it: no display and little else (the log
    // stays where the others' is on every platform).
    QProcess& launchBare(const QStringList& arguments) {
        QProcessEnvironment bare;
        // A name that environment_ lacks is inserted with an empty value. QT_QPA_PLATFORM is left
        // out, so a launch that went on to open a window would have no offscreen platform to fall
        // back on.
        for (const QString& name :
             {u"HOME"_s, u"XDG_RUNTIME_DIR"_s, u"XDG_CONFIG_HOME"_s, u"XDG_STATE_HOME"_s})
            bare.insert(name, environment_.value(name));
        return _start(arguments, bare);
    }

    // The launch gave itself to the running copy and ended cleanly.
    static bool handedOver(QProcess& copy) {
        // Ask once per process, soon after its launch: waitForFinished() also returns false for a
        // process already known to have ended. A program that could not be started fails here too.
        return copy.waitForFinished(10000) && copy.exitStatus() == QProcess::NormalExit &&
               copy.exitCode() == 0;
    }

    // Counts over the whole log, which all copies of the session write to, so expected numbers add
    // up across launches: a second copy that brings up its service makes the count 2, not 1.
    qsizetype logged(const QString& text) const { return log().count(text); }

    // Where a copy that did not end in time was, for the failure message.
    QByteArray lastLogLines(QProcess& copy) const {
        const QStringList lines = log().split(u'\n');
        // Keeps the last 25 pieces of the split. With 10 pieces, 10 - 25 is -15 and max() turns it
        // into 0, so the whole log is shown.
        return (u"log ends:\n"_s +
                lines.mid(std::max<qsizetype>(0, lines.size() - 25)).join(u'\n') +
                u"\nstderr:\n"_s + QString::fromUtf8(copy.readAllStandardError()))
            .toUtf8();
    }

    QString socketPath() const { return SingleInstance::defaultSocketPath(environment_); }
    // Judges by the control file alone, so after a kill this stays true until something removes
    // the file.
    bool serviceRunning() const {
        return QFile::exists(home_.filePath(u".config/velquor-tessil/control.json"_s));
    }

private:
    QProcess& _start(const QStringList& arguments, const QProcessEnvironment& environment) {
        // Each process sits behind its own pointer, so references returned by earlier launches
        // stay valid when the vector grows.
        copies_.push_back(std::make_unique<QProcess>());
        copies_.back()->setProcessEnvironment(environment);
        copies_.back()->start(TESSIL_APP, arguments);
        return *copies_.back();
    }

    // Reads the file anew on each call, which lets the QTRY macros see lines as they arrive. A log
    // that cannot be opened, as before the first copy has written one, reads as empty and counts
    // 0.
    QString log() const {
        QFile log(AppLog::defaultDirectory(environment_).value_or(QString()) + u"/app.log"_s);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir home_;
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> copies_; // killed, if still running, before home_ goes
};

// A first copy listening in a temporary folder, on virtual time.
struct FirstCopy {
    // The order of the members matters: path needs folder, first needs path and clock, and the spy
    // needs first. Destruction runs the other way, so the clock and the folder outlive the
    // instance using them.
    QTemporaryDir folder;
    QString path = folder.filePath(u"s"_s);
    FakeClock clock;
    SingleInstance first{path, clock};
    QSignalSpy launched{&first, &SingleInstance::launched};
};

// Connecting can block here although the listener lives on the same thread, because the system
// completes a local connection before the server accepts it. The result of the wait is not
// checked; a failed connection shows up in the caller's later checks.
std::unique_ptr<QLocalSocket> peerOf(const QString& path) {
    auto peer = std::make_unique<QLocalSocket>();
    peer->connectToServer(path);
    peer->waitForConnected(1000);
    return peer;
}

// A later launch as another process makes it: its waits block, so it runs on a thread of its own
// while this one serves the first copy. Yields whether it became the first copy itself.
bool launchBeside(const QString& path, const QStringList& arguments) {
    // Path and arguments are copied into the thread, and the instance is created there, so its
    // blocking waits belong to that thread. It is given no FakeClock, so advancing a test's clock
    // does not shorten them.
    auto later = std::async(std::launch::async, [path, arguments] {
        SingleInstance instance(path);
        return instance.handOver(arguments);
    });
    // Polls with a zero wait and runs events between polls. Calling get() straight away would stop
    // this thread from serving the first copy, and the hand-over would have nobody to answer it.
    while (later.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // handOver() yields true when a running copy took the launch, hence the negation: false here
    // means handed over, true means the launch has to run itself.
    return !later.get();
}

QByteArray oneArgument(qsizetype totalBytes) {
    // The five bytes taken off are the two brackets, two quotes and the newline. For a total of 8
    // this gives three letters, [\"aaa\"] without the backslashes plus a newline. totalBytes must
    // be at least 5.
    return "[\"" + QByteArray(totalBytes - 5, 'a') + "\"]\n";
}
} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void laterLaunchesHandOverToTheRunningCopy() {
        Session session;
        QProcess& first = session.launch({kBackground});
        QTRY_COMPARE_WITH_TIMEOUT(session.logged(kServiceUp), 1, 20000);

        QVERIFY(Session::handedOver(session.launch({})));
        // The later launch may end before the first copy has logged it, so this line is waited for
        // rather than checked at once.
        QTRY_COMPARE(session.logged(u"a later launch brings the window forward"_s), 1);
        QVERIFY(Session::handedOver(session.launch({kBackground})));
        QTRY_COMPARE(session.logged(u"a later launch ran in the background"_s), 1);
        // The hand-over comes before any window system is opened.
        QProcess& bare = session.launchBare({kBackground});
        QVERIFY2(Session::handedOver(bare), bare.readAllStandardError().constData());
        QTRY_COMPARE(session.logged(u"a later launch ran in the background"_s), 2);

        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(session.logged(u"spawning worker"_s), 1);
        // Three launches were handed over: the plain one, the background one and the bare one. The
        // single spawned worker above shows that none of them started a service of its own.
        QCOMPARE(session.logged(u"this launch was handed to it"_s), 3);
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY2(first.waitForFinished(15000), session.lastLogLines(first).constData());
        QCOMPARE(first.exitCode(), 0);
    }

    void newLaunchAfterTheFirstEndsIsTheFirst_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("socketLeft");
        QTest::newRow("quit") << SIGTERM << false;
        // SIGKILL gives the process no chance to clean up, so its socket file stays behind and the
        // next launch must get past it to become the first.
        QTest::newRow("crash") << SIGKILL << true;
    }

    void newLaunchAfterTheFirstEndsIsTheFirst() {
        QFETCH(int, signal);
        QFETCH(bool, socketLeft);
        Session session;
        QProcess& first = session.launch({kBackground});
        QTRY_COMPARE_WITH_TIMEOUT(session.logged(kServiceUp), 1, 20000);
        ::kill(pid_t(first.processId()), signal);
        QVERIFY2(first.waitForFinished(15000), session.lastLogLines(first).constData());
        QCOMPARE(QFile::exists(session.socketPath()), socketLeft);
        // The old service must be gone, even after a crash, before the next copy starts; otherwise
        // its control file could be mistaken for the new one's.
        QTRY_VERIFY_WITH_TIMEOUT(!session.serviceRunning(), 5000);

        QProcess& next = session.launch({kBackground});
        QTRY_COMPARE_WITH_TIMEOUT(session.logged(kServiceUp), 2, 20000);
        QVERIFY(Session::handedOver(session.launch({kBackground})));
        QCOMPARE(next.state(), QProcess::Running);
    }

    void argumentsReachTheFirstCopy() {
        FirstCopy copy;
        QVERIFY(copy.first.claim({u"tessil"_s}));
        // Messages are ended by a newline, so an argument containing one checks that it is escaped
        // on the way and does not cut the message short; the accented letters check the encoding.
        const QStringList arguments{u"tessil"_s, kBackground, u"ünï\ncode"_s};
        QVERIFY(!launchBeside(copy.path, arguments));
        QTRY_COMPARE(copy.launched.count(), 1);
        QCOMPARE(copy.launched.first().first().toStringList(), arguments);
    }

    void peerMessagesAreBounded_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("accepted");
        // The limit counts the whole message with its brackets, quotes and newline, so the first
        // two rows differ by a single letter on either side of it.
        const qsizetype limit = SingleInstance::maxMessageBytes;
        QTest::newRow("the largest") << oneArgument(limit) << true;
        QTest::newRow("a byte too large") << oneArgument(limit + 1) << false;
        // Has no newline at all: the copy must refuse it on size, without waiting for an end that
        // does not come.
        QTest::newRow("far too large") << QByteArray(4 * limit, 'a') << false;
        QTest::newRow("not JSON") << QByteArray("tessil --background\n") << false;
        QTest::newRow("an object") << QByteArray("{\"0\":\"tessil\"}\n") << false;
        QTest::newRow("a number in the list") << QByteArray("[\"tessil\",3]\n") << false;
    }

    void peerMessagesAreBounded() {
        QFETCH(QByteArray, message);
        QFETCH(bool, accepted);
        FirstCopy copy;
        QVERIFY(copy.first.claim({u"tessil"_s}));
        auto peer = peerOf(copy.path);
        peer->write(message);
        // Accepted and refused messages both end in a hang-up, so this marks the moment the
        // message was decided and the count can be checked. The clock stands still, so no time
        // limit can be the cause.
        QTRY_COMPARE(peer->state(), QLocalSocket::UnconnectedState); // the first hung up
        QCOMPARE(copy.launched.count(), accepted ? 1 : 0);

        // ...and still serves the next launch.
        auto next = peerOf(copy.path);
        next->write("[\"next\"]\n");
        // The emptiness check comes first because last() must not be called on an empty list,
        // which is what the refused rows start with.
        QTRY_VERIFY(!copy.launched.isEmpty() &&
                    copy.launched.last().first().toStringList() == QStringList{u"next"_s});
    }

    void silentPeersDoNotBlockTheFirstCopy() {
        FirstCopy copy;
        QVERIFY(copy.first.claim({u"tessil"_s}));
        auto silent = peerOf(copy.path);
        auto halfway = peerOf(copy.path);
        // Stops inside a string with no newline, so the message stays incomplete, while the other
        // peer sends nothing at all.
        halfway->write("[\"tes");

        QVERIFY(!launchBeside(copy.path, {u"tessil"_s}));
        QTRY_COMPARE(copy.launched.count(), 1);
        QCOMPARE(silent->state(), QLocalSocket::ConnectedState);

        // Virtual time reaches the limit in one step. Until here both peers could hold their
        // lines, and the hang-up that follows must not turn the half message into a launch.
        copy.clock.advance(SingleInstance::peerLimit);
        QTRY_COMPARE(silent->state(), QLocalSocket::UnconnectedState);
        QTRY_COMPARE(halfway->state(), QLocalSocket::UnconnectedState);
        QCOMPARE(copy.launched.count(), 1);
    }

    // A copy that keeps the line open without reading (stopped, frozen, or something else
    // listening there) never took the launch: the launch says so and runs itself.
    void aLaunchNobodyTakesRunsItself() {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"s"_s);
        QLocalServer squatter;
        QVERIFY(squatter.listen(path));
        QList<QLocalSocket*> held;
        connect(&squatter, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket* peer = squatter.nextPendingConnection())
                held << peer; // kept open, never read
        });
        QVERIFY(launchBeside(path, {u"tessil"_s}));
        // Shows that the launch did connect and then gave up, rather than finding nobody at the
        // path.
        QVERIFY(!held.isEmpty());
    }

    // A flood of launches serves a few a second and lets the rest go.
    void aFloodOfLaunchesIsBounded() {
        FirstCopy copy;
        QVERIFY(copy.first.claim({u"tessil"_s}));
        std::vector<std::unique_ptr<QLocalSocket>> peers;
        for (int i = 0; i < 20; ++i) {
            peers.push_back(peerOf(copy.path));
            peers.back()->write("[\"tessil\"]\n");
        }
        // Launches beyond the bound are hung up on as well, so once all twenty are disconnected
        // each has been decided. The clock has not moved, so they all fall within one second.
        QTRY_VERIFY(std::all_of(peers.begin(), peers.end(), [](const auto& peer) {
            return peer->state() == QLocalSocket::UnconnectedState; // each one taken
        }));
        QCOMPARE(copy.launched.count(), SingleInstance::maxLaunchesPerSecond);
        copy.clock.advance(std::chrono::seconds(1));
        auto next = peerOf(copy.path);
        next->write("[\"next\"]\n");
        // Exactly one more: a new second allows launches again, and those dropped earlier are not
        // made up for.
        QTRY_COMPARE(copy.launched.count(), SingleInstance::maxLaunchesPerSecond + 1);
    }

    // One copy per configuration: a demo with a home of its own runs beside the installed one.
    void socketFollowsTheConfiguration_data() {
        QTest::addColumn<QString>("homeA");
        QTest::addColumn<QString>("configA"); // XDG_CONFIG_HOME; empty: none
        QTest::addColumn<QString>("homeB");
        QTest::addColumn<QString>("configB");
        QTest::addColumn<bool>("same");
        QTest::newRow("same home") << "/home/ruth"
                                   << ""
                                   << "/home/ruth"
                                   << "" << true;
        QTest::newRow("other home") << "/home/ruth"
                                    << ""
                                    << "/tmp/demo"
                                    << "" << false;
        // Naming the default folder outright must give the same socket as leaving the variable
        // out, or two launches of one configuration could miss each other.
        QTest::newRow("the home's own config folder") << "/home/ruth"
                                                      << "/home/ruth/.config"
                                                      << "/home/ruth"
                                                      << "" << true;
        QTest::newRow("other config folder") << "/home/ruth"
                                             << "/home/ruth/demo"
                                             << "/home/ruth"
                                             << "" << false;
        QTest::newRow("relative config folder, ignored") << "/home/ruth"
                                                         << "demo"
                                                         << "/home/ruth"
                                                         << "" << true;
    }
    void socketFollowsTheConfiguration() {
        QFETCH(QString, homeA);
        QFETCH(QString, configA);
        QFETCH(QString, homeB);
        QFETCH(QString, configB);
        // The runtime folder is the same for both sides, so a difference between the paths can
        // come from the home or the configuration folder alone.
        const auto path = [](const QString& home, const QString& config) {
            QProcessEnvironment environment;
            environment.insert(u"XDG_RUNTIME_DIR"_s, u"/run/user/4242"_s);
            environment.insert(u"HOME"_s, home);
            if (!config.isEmpty())
                environment.insert(u"XDG_CONFIG_HOME"_s, config);
            return SingleInstance::defaultSocketPath(environment);
        };
        QTEST(path(homeA, configA) == path(homeB, configB), "same");
    }

    void copiesWithOtherHomesBothRun() {
        Session installed;
        Session demo;
        demo.shareRuntimeOf(installed);
        QProcess& first = installed.launch({kBackground});
        QTRY_COMPARE_WITH_TIMEOUT(installed.logged(kServiceUp), 1, 20000);
        QProcess& second = demo.launch({kBackground});
        QTRY_COMPARE_WITH_TIMEOUT(demo.logged(kServiceUp), 1, 20000);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(second.state(), QProcess::Running);
        QCOMPARE(installed.logged(u"this launch was handed to it"_s), 0);
        QCOMPARE(demo.logged(u"this launch was handed to it"_s), 0);
        for (QProcess* copy : {&first, &second}) {
            ::kill(pid_t(copy->processId()), SIGTERM);
            QVERIFY(copy->waitForFinished(15000));
        }
    }

    void socketIsPerUserInTheRuntimeFolder_data() {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("folder"); // empty: the platform's
        QTest::newRow("session folder") << u"/run/user/4242"_s << u"/run/user/4242"_s;
        QTest::newRow("relative, ignored") << u"run/user"_s << QString();
        QTest::newRow("none") << QString() << QString();
    }

    void socketIsPerUserInTheRuntimeFolder() {
        QFETCH(QString, runtime);
        QFETCH(QString, folder);
        QProcessEnvironment environment;
        if (!runtime.isEmpty())
            environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        const QString path = SingleInstance::defaultSocketPath(environment);
        // The name carries the user's id and eight lowercase hex digits; for user 1000,
        // tessil-1000-0123abcd.socket would match.
        const QRegularExpression name(u"^tessil-%1-[0-9a-f]{8}\\.socket$"_s.arg(::getuid()));
        QVERIFY2(name.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
        QVERIFY(QDir::isAbsolutePath(path));
        // Without a usable runtime folder the fallback depends on the platform, so those rows
        // check just the name and that the path is absolute.
        if (!folder.isEmpty())
            QCOMPARE(QFileInfo(path).path(), folder);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
