#include "app_state.h"
#include "support/fake_worker.h"
#include "support/wait.h"
#include "worker/worker_process.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace std::chrono_literals;

namespace {
bool running(qint64 pid) {
    return ::kill(pid_t(pid), 0) == 0;
}

// A private HOME, a PATH holding only what a test puts there, and the log it collected.
struct Scene {
    QTemporaryDir home;
    QTemporaryDir bin;
    QProcessEnvironment environment;
    QStringList log;

    Scene() {
        environment.insert("HOME", home.path());
        environment.insert("PATH", bin.path() + ":/usr/bin:/bin");
        qputenv("PATH", environment.value("PATH").toUtf8()); // the bare name is looked up here
    }
    void workerCommand(const QString& flags = {}) {
        environment.insert("VQTESSIL_WORKER_CMD", QString(DEMO_SERVICE) + ' ' + flags);
    }
    void fakeVqtessil(const QString& script) {
        QFile file(bin.filePath("vqtessil"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    std::unique_ptr<WorkerProcess> process(WorkerProcess::ExitCallback onExit = {}) {
        return std::make_unique<WorkerProcess>(
            onExit ? onExit : [](int, milliseconds, QStringList) {}, [](const QString&) {},
            [this](const QString& line) { log << line; }, environment, SystemClock::instance(), 5s);
    }
    QString controlFile() const { return home.filePath(".config/velquor-tessil/control.json"); }
};

QString failureOf(WorkerProcess& process) {
    return raisedBy<TextError>(
        process.connect(), [](const TextError& e) { return e.text(); }, "connected");
}
} // namespace

class TestWorkerProcess : public QObject {
    Q_OBJECT
private slots:
    void commandLineAndPaths() {
        Scene scene;
        scene.environment.insert("VQTESSIL_WORKER_CMD", "/opt/svc  --verbose");
        const auto candidates = scene.process()->_candidates();
        QCOMPARE(candidates.first(), (QStringList{"/opt/svc", "--verbose"}));
        QCOMPARE(candidates.last(), QStringList{"vqtessil"});
        QCOMPARE(candidates.size(), 4);

        scene.environment.insert("VQTESSIL_WORKER_CMD", "   ");
        QCOMPARE(scene.process()->_candidates().size(), 3);

        QProcessEnvironment bare;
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
        QVERIFY(scene.log.last().startsWith("spawning") ||
                !scene.log.filter("[worker] ").isEmpty());
        for (const QString& line : scene.log)
            QVERIFY2(!line.startsWith("[worker] {"), qPrintable(line));

        const qint64 pid = *process->pid();
        awaitTask(process->dispose(client));
        QVERIFY(!running(pid) || (QTest::qWait(200), !running(pid)));
    }

    void attachesToARunningCopyAndLeavesItRunning() {
        Scene scene;
        scene.workerCommand();
        auto owner = scene.process();
        auto first = awaitTask(owner->connect());
        const qint64 pid = *owner->pid();

        auto attacher = scene.process();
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
        // The service writes its control file under its own HOME, so ours stays as it was.
        QTemporaryDir serviceHome;
        scene.environment.insert("VQTESSIL_WORKER_CMD",
                                 "/usr/bin/env HOME=" + serviceHome.path() + " " DEMO_SERVICE);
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
        // The bare name comes last and is not on this PATH.
        QVERIFY2(failure.contains("Last error: could not start vqtessil"), qPrintable(failure));
        QTRY_VERIFY(
            !scene.log.filter(QRegularExpression(R"(^worker exited \(.*\(stopped by the app\)$)"))
                 .isEmpty());
        QTest::qWait(100);  // longer than the exit drain
        QCOMPARE(exits, 0); // given up by the program, so not news to its owner
    }

    void disposeWhileStartingEndsTheStartToo() {
        Scene scene;
        scene.workerCommand("--announce-after 4000");
        auto process = scene.process();
        bool startEnded = false;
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
        QVERIFY(!running(pid) || (QTest::qWait(200), !running(pid)));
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
        setup.makeWorker = [&](WorkerProcess::ExitCallback onExit, const QProcessEnvironment& env) {
            auto made = std::make_unique<WorkerProcess>(
                std::move(onExit), [](const QString&) {}, setup.log, env, SystemClock::instance(),
                5s);
            process = made.get();
            return std::unique_ptr<WorkerLink>(std::move(made));
        };
        AppState app(setup);
        app.init();
        QTRY_VERIFY_WITH_TIMEOUT(app.status().has_value(), 10000);
        const qint64 pid = *process->pid();
        ::kill(pid_t(pid), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(app.workerRestarts(), 1, 10000);
        QVERIFY(scene.log.contains("Tessil service is back (restart 1)"));
        QTRY_VERIFY_WITH_TIMEOUT(
            awaitTask(app.client()->diagnostics()).value("worker_restarts").toInt() == 1, 10000);

        bool quit = false;
        app.onQuit = [&] { quit = true; };
        const qint64 second = *process->pid();
        awaitTask(app.quitEverything());
        QVERIFY(quit);
        QTRY_VERIFY_WITH_TIMEOUT(!running(second), 3000);
    }

    void quickExitsShowKeepsStopping_data() {
        QTest::addColumn<QString>("flags");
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
        QCOMPARE(scene.log.filter("Tessil service stopped (exit 4 after 0 s); restarting").size(),
                 3);
        awaitTask(app.quitEverything());
    }
};

QTEST_GUILESS_MAIN(TestWorkerProcess)
#include "test_worker_process.moc"
