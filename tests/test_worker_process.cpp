/*
 * Runs real child processes to check how the worker service is found, started, watched and ended.
 * A Scene supplies a temporary HOME, a PATH and a log; a test sets the command or plants a control
 * file, lets connect() attach to a copy or start one, and then reads the log, the pid and the exit
 * reports. connect() tries its candidates in turn until one announces its address and token, and
 * dispose() ends a copy that was started here. Process states come from /proc, so the tests need
 * Linux.
 */
#include "app_state/app_state.h"
#include "support/fake_worker.h"
#include "support/wait.h"
#include "worker/worker_process.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// The state letter of /proc/{pid}/stat; none when there is no such process.
std::optional<char> stateOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself hold spaces and parentheses, so the last closing one is
    // searched for. In "42 (my prog) S 1" it stands at index 11, and the state letter two places
    // on, at 13.
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= text.size())
        return std::nullopt;
    return text.at(nameEnd + 2);
}

// A zombie counts as gone: an orphan's may wait long for someone to reap it.
bool running(qint64 pid) {
    const std::optional<char> state = stateOf(pid);
    return state && *state != 'Z' && *state != 'X';
}

// A private HOME, a PATH holding only what a test puts there, and the log it collected, with
// the secrets registered so far hidden as the app log hides them.
struct Scene {
    QTemporaryDir home;
    QTemporaryDir bin;
    QTemporaryDir serviceHome;
    QProcessEnvironment environment;
    QStringList log;
    QStringList secrets;
    milliseconds announceWait = 5s;

    Scene() {
        // The environment starts out empty, so a service gets these two variables and what a test
        // adds, not those of the developer's session. The system directories come after the
        // scene's own because the scripts need tools such as sh and seq.
        environment.insert("HOME", home.path());
        environment.insert("PATH", bin.path() + ":/usr/bin:/bin");
        qputenv("PATH", environment.value("PATH").toUtf8()); // the bare name is looked up here
    }
    void workerCommand(const QString& flags = {}) {
        // With no flags this leaves a space at the end, which does no harm: the command is split
        // at blanks and empty parts are dropped.
        environment.insert("VQTESSIL_WORKER_CMD", QString(DEMO_SERVICE) + ' ' + flags);
    }
    // The service writes its control file under a HOME of its own, so ours stays as it was.
    void workerInOwnHome() {
        environment.insert("VQTESSIL_WORKER_CMD",
                           "/usr/bin/env HOME=" + serviceHome.path() + " " DEMO_SERVICE);
    }
    void fakeVqtessil(const QString& script) {
        QFile file(bin.filePath("vqtessil"));
        // QVERIFY returns from this helper and not from the test that called it, so after a
        // failure here the test is marked as failed but runs on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    std::unique_ptr<WorkerProcess> process(WorkerProcess::ExitCallback onExit = {}) {
        // The environment and announceWait are read when this is called, so a test sets them
        // first. The callbacks point into the Scene, which therefore has to be declared before the
        // process and outlive it.
        return std::make_unique<WorkerProcess>(
            onExit ? onExit : [](int, milliseconds, QStringList) {},
            [this](const QString& secret) { secrets << secret; },
            [this](QString line) {
                // Hides the secrets known at this moment; lines logged earlier are not changed
                // afterwards. So a worker has to register its token before it passes on a line
                // that contains it.
                for (const QString& secret : secrets)
                    line.replace(secret, "[redacted]");
                log << line;
            },
            environment, SystemClock::instance(), announceWait, 500ms);
    }
    QString controlFile() const { return home.filePath(".config/velquor-tessil/control.json"); }
};

QString failureOf(WorkerProcess& process) {
    // Waits until connect() has ended, so the log and the error tail can be read right after. Some
    // tests call it just for that and ignore the text.
    return raisedBy<TextError>(
        process.connect(), [](const TextError& e) { return e.text(); }, "connected");
}

// The pids of the helpers that `service` reported starting, detached ones too.
QList<qint64> helpersOf(const QStringList& log, qint64 service) {
    // The pattern is tied to one service pid, because a log can hold the output of several copies.
    // For service 40, "[worker] pid 40 started detached helper pid 41" yields 41.
    const QRegularExpression started(
        QStringLiteral(R"(^\[worker\] pid %1 started (?:detached )?helper pid (\d+)$)")
            .arg(service));
    QList<qint64> helpers;
    for (const QString& line : log)
        if (const QRegularExpressionMatch match = started.match(line); match.hasMatch())
            helpers << match.captured(1).toLongLong();
    return helpers;
}

bool anyRunning(const QList<qint64>& pids) {
    // False for an empty list too, so a caller first has to make sure that helpers were reported,
    // or the check that they are gone would pass without meaning anything.
    return std::any_of(pids.cbegin(), pids.cend(), running);
}
} // namespace

class TestWorkerProcess : public QObject {
    Q_OBJECT
private slots:
    // Exit reports still on their way arrive (to owners that are gone), so none is left pending.
    void cleanupTestCase() { QTest::qWait(int(4 * WorkerProcess::exitDrain.count())); }

    void commandLineAndPaths() {
        Scene scene;
        scene.environment.insert("VQTESSIL_WORKER_CMD", "/opt/svc  --verbose");
        // The command from the environment comes first, split at blanks with the double space
        // giving no empty argument, and the bare name comes last. A command of blanks counts as
        // none, which leaves three candidates instead of four.
        const auto candidates = scene.process()->_candidates();
        QCOMPARE(candidates.first(), (QStringList{"/opt/svc", "--verbose"}));
        QCOMPARE(candidates.last(), QStringList{"vqtessil"});
        QCOMPARE(candidates.size(), 4);

        scene.environment.insert("VQTESSIL_WORKER_CMD", "   ");
        QCOMPARE(scene.process()->_candidates().size(), 3);

        QProcessEnvironment bare;
        // Without HOME the control file is looked for below the current directory. An empty home
        // given to defaultConfigPath() is taken as it is, so that path starts at the root.
        WorkerProcess homeless({}, {}, {}, bare, SystemClock::instance());
        QCOMPARE(homeless.controlFile(), QString("./.config/velquor-tessil/control.json"));
        QCOMPARE(WorkerProcess::defaultConfigPath(""),
                 QString("/.config/velquor-tessil/config.toml"));
    }

    void loopbackUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:4321" << true;
        QTest::newRow("127.8.0.2") << "http://127.8.0.2:4321" << true;
        QTest::newRow("::1") << "http://[::1]:4321" << true;
        QTest::newRow("localhost") << "http://localhost:4321" << true;
        QTest::newRow("lan") << "http://192.168.1.20:4321" << false;
        QTest::newRow("named host") << "http://example.org" << false;
        // The scheme counts as well as the host: this one is on loopback and still does not pass.
        QTest::newRow("https") << "https://127.0.0.1:4321" << false;
    }
    void loopbackUrls() {
        QFETCH(QString, url);
        QFETCH(bool, loopback);
        QCOMPARE(WorkerProcess::isLoopbackUrl(url), loopback);
    }

    void startsTheServiceAndLogsItsOutput() {
        Scene scene;
        scene.workerCommand("--chatter");
        auto process = scene.process();
        auto client = awaitTask(process->connect());
        QCOMPARE(awaitTask(client->status()).state(), QString("ready"));
        QVERIFY(process->pid());
        QVERIFY(scene.log.filter("spawning worker: " DEMO_SERVICE " --chatter --config ").size() ==
                1);
        // Output may reach the log after connect() has returned, so two states are accepted: the
        // spawn line is still the last one, or worker output has arrived.
        QVERIFY(scene.log.last().startsWith("spawning") ||
                !scene.log.filter("[worker] ").isEmpty());
        // The announcement is a JSON line that carries the token. It is read by the program and
        // must not turn up among the logged output.
        for (const QString& line : scene.log)
            QVERIFY2(!line.startsWith("[worker] {"), qPrintable(line));
        QVERIFY(scene.log.filter("control file unusable").isEmpty()); // none there: nothing to say

        const qint64 pid = *process->pid();
        awaitTask(process->dispose(client));
        QTRY_VERIFY(!running(pid));
    }

    void attachesToARunningCopyAndLeavesItRunning() {
        Scene scene;
        scene.workerCommand();
        auto owner = scene.process();
        auto first = awaitTask(owner->connect());
        const qint64 pid = *owner->pid();

        auto attacher = scene.process();
        // The first copy has written its control file under the scene's HOME, and the attacher
        // finds the service through it. With no process of its own it has no pid, and disposing of
        // it must not touch the owner's service.
        auto second = awaitTask(attacher->connect());
        QVERIFY(scene.log.contains("attached to running worker at " + *owner->url()));
        QVERIFY(!attacher->pid());
        awaitTask(attacher->dispose(second));
        QVERIFY(running(pid));
        awaitTask(owner->dispose(first));
    }

    void staleControlFileLeadsToANewCopy() {
        Scene scene;
        QDir().mkpath(scene.home.filePath(".config/velquor-tessil"));
        const QByteArray stale = R"({"url":"http://127.0.0.1:9","token":"old-token-123"})";
        QFile file(scene.controlFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stale);
        file.close();
        // The new copy would otherwise replace the planted file, and the comparison below could
        // not show that the program itself leaves a stale one alone.
        scene.workerInOwnHome();
        auto process = scene.process();
        auto client = awaitTask(process->connect());
        QVERIFY(process->pid());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stale);
        awaitTask(process->dispose(client));
    }

    void missingCandidatesAreSkippedAndTheBareNameIsTried() {
        Scene scene;
        scene.environment.insert("VQTESSIL_WORKER_CMD", "/nowhere/vq");
        // The last line is empty on purpose: the failure text has to quote the newest line that
        // says something, "no console found", and not the blank after it.
        scene.fakeVqtessil("echo 'loading' >&2; echo 'no console found' >&2; echo '' >&2; exit 3");
        const QString failure = failureOf(*scene.process());
        QCOMPARE(failure, WorkerProcess::failureText(
                              "worker exited with 3 before announcing: no console found"));
        QVERIFY(scene.log.contains("worker candidate missing: /nowhere/vq"));
        QVERIFY(scene.log.contains("[worker] no console found"));
        QVERIFY(scene.log.contains("worker exited (3) after 0 s"));
    }

    void exitBeforeAnnouncingMovesToTheNextCandidate() {
        Scene scene;
        scene.workerCommand("--exit-before-announce 5");
        // exec puts the service in the shell's place, so the pid that was started is the service's
        // own. "$@" hands on the arguments unchanged.
        scene.fakeVqtessil("exec " DEMO_SERVICE " \"$@\"");
        QList<int> exits;
        auto process = scene.process([&](int code, milliseconds, QStringList) { exits << code; });
        auto client = awaitTask(process->connect());
        QVERIFY(scene.log.contains("worker exited (5) after 0 s"));
        // The program did not cause that exit, so its owner hears of it.
        QTRY_COMPARE(exits, QList<int>{5});
        QCOMPARE(scene.log.filter("spawning worker: vqtessil --config").size(), 1);
        awaitTask(process->dispose(client));
    }

    void malformedAnnouncementFailsTheCandidate() {
        Scene scene;
        scene.workerCommand("--bad-announce");
        int exits = 0;
        auto process = scene.process([&](int, milliseconds, QStringList) { ++exits; });
        const QString failure = failureOf(*process);
        // The bare name comes last and is not on this PATH, so the real cause stays the last error.
        QCOMPARE(failure, WorkerProcess::failureText("worker announced no control url and token"));
        QVERIFY(scene.log.contains("worker candidate missing: vqtessil"));
        QTRY_VERIFY(
            !scene.log.filter(QRegularExpression(R"(^worker exited \(.*\(stopped by the app\)$)"))
                 .isEmpty());
        QTest::qWait(100);  // longer than the exit drain
        QCOMPARE(exits, 0); // given up by the program, so not news to its owner
    }

    void disposeWhileStartingEndsTheStartToo() {
        Scene scene;
        // 4000 ms is within the announce limit of 5 s, so this start would succeed if left alone.
        // What ends it is the dispose() below, made once the pid shows that the process is there.
        scene.workerCommand("--announce-after 4000");
        auto process = scene.process();
        bool startEnded = false;
        // The coroutine goes on by itself after start() returns and uses the lambda's references.
        // The test therefore waits for startEnded before its local variables go away.
        auto start = [&]() -> QCoro::Task<> {
            try {
                co_await process->connect();
            } catch (const TextError&) {
            }
            startEnded = true;
        };
        start();
        QTRY_VERIFY(process->pid());
        const qint64 pid = *process->pid();
        awaitTask(process->dispose());
        QTRY_VERIFY(!running(pid));
        QTRY_VERIFY(startEnded);
        QCOMPARE(scene.log.filter("spawning worker: ").size(), 1); // no next candidate
    }

    void killedServiceIsRestartedAndReported() {
        Scene scene;
        scene.workerCommand();
        AppStateSetup setup;
        setup.environment = scene.environment;
        setup.preferences = std::make_shared<MemoryPreferences>();
        setup.log = [&](const QString& line) { scene.log << line; };
        WorkerProcess* process = nullptr;
        // Keeps a plain pointer to the worker that the app will own, to read its pid from outside.
        // It must not be used once the app has let go of the worker.
        setup.makeWorker = [&](WorkerProcess::ExitCallback onExit, const QProcessEnvironment& env) {
            auto made = std::make_unique<WorkerProcess>(
                std::move(onExit), [](const QString&) {}, setup.log, env, SystemClock::instance(),
                5s);
            process = made.get();
            return std::unique_ptr<WorkerLink>(std::move(made));
        };
        bool quit = false;
        setup.onQuit = [&quit] { quit = true; };
        AppState app(setup);
        app.init();
        QTRY_VERIFY_WITH_TIMEOUT(app.status().has_value(), 10000);
        const qint64 pid = *process->pid();
        ::kill(pid_t(pid), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(app.workerRestarts(), 1, 10000);
        // Back once the new copy answers a poll.
        QTRY_VERIFY_WITH_TIMEOUT(scene.log.contains("Tessil service is back (restart 1)"), 10000);
        // The restart count has to reach the service too, and may do so a little later. The
        // condition is evaluated again on each try, so every round asks the client that the app
        // holds at that moment.
        QTRY_VERIFY_WITH_TIMEOUT(
            awaitTask(app.client()->diagnostics()).value("worker_restarts").toInt() == 1, 10000);

        // Read again, because the restarted copy has another pid than the one that was killed.
        const qint64 second = *process->pid();
        awaitTask(app.quitEverything());
        QVERIFY(quit);
        QTRY_VERIFY_WITH_TIMEOUT(!running(second), 3000);
    }

    void quickExitsShowKeepsStopping_data() {
        QTest::addColumn<QString>("flags");
        // 300 ms of running is logged as 0 s, since whole seconds are counted. Both rows therefore
        // expect the same line in the log.
        QTest::newRow("after announcing") << "--exit-after 300 --exit-code 4";
        QTest::newRow("before announcing") << "--exit-before-announce 4";
    }
    void quickExitsShowKeepsStopping() {
        QFETCH(QString, flags);
        Scene scene;
        scene.workerCommand(flags + " --exit-line port-in-use");
        AppStateSetup setup;
        setup.environment = scene.environment;
        setup.preferences = std::make_shared<MemoryPreferences>();
        setup.log = [&](const QString& line) { scene.log << line; };
        AppState app(setup);
        app.init();
        QTRY_VERIFY_WITH_TIMEOUT(app.fatal().has_value(), 15000);
        QVERIFY(app.fatal()->startsWith("Tessil keeps stopping right after it starts."));
        QVERIFY2(app.fatalDetail()->contains("port-in-use"), qPrintable(scene.log.join("\n")));
        // Exactly three stops are logged with a restart by the time the app has given up. More
        // would mean that it goes on restarting a service that cannot stay up.
        QCOMPARE(scene.log.filter("Tessil service stopped (exit 4 after 0 s); restarting").size(),
                 3);
        awaitTask(app.quitEverything());
    }

    void environmentControlOverride_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("used");
        QTest::addColumn<bool>("warned"); // that the token leaves this computer
        QTest::newRow("both") << "http://127.0.0.1:9"
                              << "env-token-123" << true << false;
        QTest::newRow("localhost") << "http://localhost:9"
                                   << "env-token-123" << true << false;
        QTest::newRow("elsewhere") << "http://10.9.9.9:1"
                                   << "env-token-123" << true << true;
        // The override needs both halves. With just one of them it is ignored, and a copy is
        // started as usual.
        QTest::newRow("url only") << "http://127.0.0.1:9" << QString() << false << false;
        QTest::newRow("token only") << QString() << "env-token-123" << false << false;
    }
    void environmentControlOverride() {
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(bool, used);
        QFETCH(bool, warned);
        Scene scene;
        scene.workerCommand();
        // A null string leaves the variable unset, which is not the same as setting it to an empty
        // value.
        if (!url.isNull())
            scene.environment.insert("VQTESSIL_CONTROL_URL", url);
        if (!token.isNull())
            scene.environment.insert("VQTESSIL_CONTROL_TOKEN", token);
        auto process = scene.process();
        auto client = awaitTask(process->connect());
        QCOMPARE(scene.log.filter("spawning worker: ").isEmpty(), used);
        QCOMPARE(!process->pid(), used);
        QCOMPARE(process->startedService(), !used); // only a started copy is ours to stop
        if (used) {
            // The token from the environment is registered as a secret like an announced one,
            // exactly once so far, so the log can hide it.
            QCOMPARE(process->url(), url);
            QCOMPARE(process->token(), token);
            QCOMPARE(scene.secrets, QStringList{token});
        }
        if (used) { // warned once, however often the override is used
            auto again = awaitTask(process->connect());
            awaitTask(process->dispose(again));
        }
        const QString warning = "VQTESSIL_CONTROL_URL is not on this computer; the service token "
                                "is sent to " +
                                url;
        QCOMPARE(scene.log.filter(warning).size(), warned ? 1 : 0);
        awaitTask(process->dispose(client));
    }

    void configArgument_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("config"); // VQTESSIL_CONFIG, unset when null
        QTest::addColumn<QString>("given");  // "{home}" stands for the scene's HOME
        const QString fallback = "{home}/.config/velquor-tessil/config.toml";
        QTest::newRow("default") << "/bin/true" << QString() << fallback;
        // The empty string is not null, so the variable is set here but has no value. It has to
        // lead to the default path, as an unset one does.
        QTest::newRow("empty variable") << "/bin/true"
                                        << "" << fallback;
        QTest::newRow("variable") << "/bin/true"
                                  << "/etc/tessil.toml"
                                  << "/etc/tessil.toml";
        // A --config in the command wins over the variable. The expected spawn line holds the
        // option once, so adding a second one would fail the row.
        QTest::newRow("own --config") << "/bin/true --config /srv/own.toml"
                                      << "/etc/tessil.toml"
                                      << "/srv/own.toml";
    }
    void configArgument() {
        QFETCH(QString, command);
        QFETCH(QString, config);
        QFETCH(QString, given);
        Scene scene;
        scene.environment.insert("VQTESSIL_WORKER_CMD", command);
        if (!config.isNull())
            scene.environment.insert("VQTESSIL_CONFIG", config);
        auto process = scene.process();
        // /bin/true exits without announcing anything, so the start is bound to fail. Only the
        // spawn line it leaves in the log is of interest.
        failureOf(*process);
        const QString spawned = "spawning worker: /bin/true --config " +
                                given.replace("{home}", scene.home.path()) +
                                " worker --control-port 0 --exit-with-parent";
        QVERIFY2(scene.log.contains(spawned), qPrintable(scene.log.join('\n')));
    }

    // The service may keep its control file elsewhere and leave a link: it is read through it.
    void controlFileIsReadThroughALink() {
        Scene scene;
        const QByteArray content = R"({"url":"http://127.0.0.1:9","token":"old-token-123"})";
        QFile kept(scene.home.filePath("kept.json"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(content);
        kept.close();
        QVERIFY(QDir().mkpath(QFileInfo(scene.controlFile()).absolutePath()));
        QVERIFY(QFile::link(kept.fileName(), scene.controlFile()));
        QCOMPARE(WorkerProcess::readControlFile(scene.controlFile()), content);
    }

    void unusableControlFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo"
                              << "is a FIFO";
        QTest::newRow("symlink to /dev/zero") << "zero"
                                              << "is a device";
        QTest::newRow("group-writable") << "group-writable"
                                        << "is writable by others";
        QTest::newRow("over 64 KiB") << "large"
                                     << "is larger than 65536 bytes";
        QTest::newRow("someone else's") << "foreign"
                                        << "is owned by another user";
    }
    void unusableControlFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Scene scene;
        const QString path = scene.controlFile();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QByteArray content = R"({"url":"http://127.0.0.1:9","token":"old-token-123"})";
        if (kind == "large")
            content += QByteArray(64 * 1024, ' ');
        if (kind == "fifo") {
            // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
            // A reader that did not avoid this would hang the test instead of reporting the
            // reason.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "zero") {
            // The device can be read without end, so the kind of file has to be judged by the
            // link's target and not by the link.
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (kind == "foreign" && ::getuid() != 0) {
            // An ordinary user cannot give a file away, so a link to a file of root's stands in.
            // Run as root, the test takes the branch below and changes the owner instead.
            QVERIFY(QFile::link("/etc/passwd", path)); // root's
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
            if (kind == "group-writable")
                mode |= QFile::WriteGroup;
            // Sets the mode explicitly, because the umask would otherwise have a say in it. Apart
            // from the one property under test, the file is then an acceptable control file.
            QVERIFY(file.setPermissions(mode));
            if (kind == "foreign")
                QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
        scene.workerInOwnHome();
        auto process = scene.process();
        auto client = awaitTask(process->connect());
        QVERIFY(process->pid());
        // One line for the whole start: the file is reported once, and connect() goes on to start
        // a copy.
        QCOMPARE(scene.log.filter("control file unusable").size(), 1);
        QVERIFY2(scene.log.contains("control file unusable: " + path + " " + reason),
                 qPrintable(scene.log.join('\n')));
        awaitTask(process->dispose(client));
    }

    void disposeEndsTheServiceAndItsHelpers_data() {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("quits") << "--spawn-helper" << false;
        QTest::newRow("ignores SIGTERM and quit") << "--spawn-helper --ignore-term" << false;
        QTest::newRow("stopped") << "--spawn-helper" << true;
        // Out of its group and its tree, found by what it inherited.
        QTest::newRow("detached") << "--spawn-helper --spawn-detached" << false;
        QTest::newRow("detached, ignores SIGTERM") << "--spawn-detached --ignore-term" << false;
        QTest::newRow("detached, stopped") << "--spawn-detached" << true;
    }
    void disposeEndsTheServiceAndItsHelpers() {
        QFETCH(QString, flags);
        QFETCH(bool, stopped);
        Scene scene;
        scene.workerCommand(flags);
        auto process = scene.process();
        auto client = awaitTask(process->connect());
        const qint64 service = *process->pid();
        const QList<qint64> helpers = helpersOf(scene.log, service);
        // The helpers must be there and alive before dispose(), or finding them gone afterwards
        // would prove nothing.
        QVERIFY2(!helpers.isEmpty() && std::all_of(helpers.cbegin(), helpers.cend(), running),
                 qPrintable(scene.log.join('\n')));
        // A stopped process handles neither SIGTERM nor a request to quit; SIGKILL still ends it.
        // The signal takes effect a moment later, so the test waits for state T.
        if (stopped) {
            ::kill(pid_t(service), SIGSTOP);
            QTRY_COMPARE(stateOf(service), std::optional<char>('T'));
        }
        awaitTask(process->dispose(client));
        // No waiting here: the service has to be gone when dispose() returns. Its helpers get a
        // little longer.
        QVERIFY(!running(service));
        QTRY_VERIFY(!anyRunning(helpers));
    }

    void silentServiceIsEndedAndTheNextCandidateTried() {
        Scene scene;
        scene.announceWait = 2s; // the next candidate, started under load, must make it in time
        // 60 s is far beyond the 2 s limit, and SIGTERM is ignored, so this candidate neither
        // announces itself in time nor goes away when asked.
        scene.workerCommand("--announce-after 60000 --ignore-term --spawn-helper");
        scene.fakeVqtessil("exec " DEMO_SERVICE " \"$@\"");
        auto process = scene.process();
        auto client = awaitTask(process->connect());
        const QStringList spawned = scene.log.filter("spawning worker: ");
        QCOMPARE(spawned.size(), 2);
        QVERIFY(spawned.last().startsWith("spawning worker: vqtessil "));
        // Its output, held for a token that never came, is logged as it is.
        const QRegularExpression started(R"(^\[worker\] pid (\d+) started helper pid \d+$)");
        const QStringList reported = scene.log.filter(started);
        // Just the first candidate was given --spawn-helper; the script passes on the worker's
        // arguments without it. The single report therefore names the silent copy.
        QCOMPARE(reported.size(), 1);
        const qint64 silent = started.match(reported.first()).captured(1).toLongLong();
        QVERIFY(!running(silent));
        QTRY_VERIFY(!anyRunning(helpersOf(scene.log, silent)));
        QVERIFY(!scene.log
                     .filter(QRegularExpression(
                         R"(^worker exited \(-1\) after \d+ s \(stopped by the app\)$)"))
                     .isEmpty());
        awaitTask(process->dispose(client));
    }

    void outputBeforeTheAnnouncementWaitsForTheToken() {
        Scene scene;
        scene.workerCommand("--print-token");
        auto process = scene.process();
        auto client = awaitTask(process->connect());
        // The service prints its token before the announcement that makes it known. Logged at
        // once, those lines would show it in clear, as hiding works only on registered secrets.
        const QString token = *process->token();
        for (const QString& line : scene.log)
            QVERIFY2(!line.contains(token), qPrintable(line));
        // From stdout and from stderr, logged once the log can hide the token.
        QCOMPARE(scene.log.filter("[worker] control token is [redacted]").size(), 2);
        awaitTask(process->dispose(client));
    }

    // Until the token is known lines are held; a flood of them keeps only the newest.
    void heldOutputStaysBounded() {
        Scene scene;
        scene.fakeVqtessil("i=1; while [ $i -le 600 ]; do echo \"line $i\" >&2; i=$((i+1)); "
                           "done; exit 2");
        auto process = scene.process();
        failureOf(*process);
        QVERIFY(scene.log.contains("[worker] … 100 earlier lines not kept"));
        QVERIFY(!scene.log.contains("[worker] line 100"));
        QVERIFY(scene.log.contains("[worker] line 101"));
        QVERIFY(scene.log.contains("[worker] line 600"));
    }

    void endlessLineIsCutWhileRead() {
        Scene scene;
        scene.workerCommand(
            "--long-line 50000000 --exit-before-announce 3 --exit-line port-in-use");
        auto process = scene.process();
        const QString failure = failureOf(*process);
        const qint64 kept = 16 * 1024;
        // The exit line of 11 bytes follows the long one without a line break, so both count as
        // one line of 50000011 bytes. 16384 are kept and the text names the other 49983627. The
        // error tail, the log and the failure must show the same cut.
        const QString cut =
            QString(kept, 'x') + QString("\u2026 [%1 more bytes]").arg(50'000'000 + 11 - kept);
        QCOMPARE(process->stderrTail(), QStringList{cut});
        QVERIFY(scene.log.contains("[worker] " + cut));
        QCOMPARE(failure,
                 WorkerProcess::failureText("worker exited with 3 before announcing: " + cut));
    }

    void lineReader_data() {
        QTest::addColumn<QByteArrayList>("reads");
        QTest::addColumn<QStringList>("lines");
        const qsizetype limit = LineReader::maxLineBytes;
        // Counts the bytes left out up to the end of the line. In the last row the line has limit
        // + 5 bytes: limit - 1 letters, two for é and four for "tail". With limit - 1 kept, 6 are
        // reported.
        const QString more = QStringLiteral("\u2026 [%1 more bytes]");
        QTest::newRow("lines across reads")
            << QByteArrayList{"one\r\ntw", "o\nthr", "ee"} << QStringList{"one", "two", "three"};
        QTest::newRow("exactly the limit") << QByteArrayList{QByteArray(limit, 'a') + "\nb"}
                                           << QStringList{QString(limit, 'a'), "b"};
        // The pieces add up to limit - 1 + 5000 + 3000 = limit + 7999 bytes, so the count has to
        // carry on across reads. It starts afresh with the next line.
        QTest::newRow("over the limit, in pieces, then a short line")
            << QByteArrayList{QByteArray(limit - 1, 'a'), QByteArray(5000, 'a'),
                              QByteArray(3000, 'a') + "\nnext\n"}
            << QStringList{QString(limit, 'a') + more.arg(7999), "next"};
        // "é" is two bytes; one that the limit splits is left out whole.
        QTest::newRow("a character across the limit")
            << QByteArrayList{QByteArray(limit - 1, 'a') + "\xc3", "\xa9tail"}
            << QStringList{QString(limit - 1, 'a') + more.arg(6)};
    }
    void lineReader() {
        QFETCH(QByteArrayList, reads);
        QFETCH(QStringList, lines);
        LineReader reader;
        QStringList read;
        // The flag is true for the last read. It brings out a line that has no line break at its
        // end, such as "three" in the first row, and adds no empty line after "next".
        for (qsizetype i = 0; i < reads.size(); ++i)
            read << reader.read(reads[i], i == reads.size() - 1);
        QCOMPARE(read, lines);
    }

    void startErrorOfTheRealCandidateSurvives() {
        Scene scene;
        scene.workerCommand("--exit-before-announce 4");
        // This candidate fails with a reason, and the bare name tried after it is not found.
        // Neither the failure text nor the error tail may be replaced by that later, less useful
        // result.
        scene.environment.insert("TESSIL_DEMO_EXIT_LINE", "fatal: port 4321 in use");
        auto process = scene.process();
        QCOMPARE(failureOf(*process),
                 WorkerProcess::failureText(
                     "worker exited with 4 before announcing: fatal: port 4321 in use"));
        QVERIFY(scene.log.contains("worker candidate missing: vqtessil"));
        QCOMPARE(process->stderrTail(), QStringList{"fatal: port 4321 in use"});
    }

    void stderrTailKeepsTheNewestLines() {
        Scene scene;
        scene.fakeVqtessil("for i in $(seq 1 70); do echo \"line $i\" >&2; done; exit 3");
        auto process = scene.process();
        failureOf(*process);
        QStringList newest;
        // 50 of the 70 lines are kept, 21 to 70, and the comparison also requires them in the
        // order they were written.
        for (int i = 21; i <= 70; ++i)
            newest << QString("line %1").arg(i);
        QCOMPARE(process->stderrTail(), newest);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same translation unit.
QTEST_GUILESS_MAIN(TestWorkerProcess)
#include "test_worker_process.moc"
