#include "platform/app_log.h"
#include "platform/bundle_version.h"
#include "platform/quit_signals.h"
#include "support/app_home.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A user's home for whole runs of the program: its log, control file and runtime folder stay in
// a temporary folder, and the only service it can start is the demo one.
class Home {
public:
    Home() {
        environment = inHome(dir_, environment);
        environment.remove("TESSIL_TEST"); // these runs keep a log, in the temporary home
        environment.insert("VQTESSIL_WORKER_CMD", DEMO_SERVICE);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    }

    QString controlFile() const { return dir_.filePath(".config/velquor-tessil/control.json"); }
    QString logFile() const {
        return AppLog::defaultDirectory(environment).value_or(QString()) + "/app.log";
    }
    QString logText() const {
        QFile log(logFile());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    QString token() const {
        QFile control(controlFile());
        return control.open(QIODevice::ReadOnly)
                   ? QJsonDocument::fromJson(control.readAll()).object()["token"].toString()
                   : QString();
    }

    // Starts the program; the caller waits for it or stops it.
    void start(QProcess& app, const QStringList& arguments) const {
        app.setProcessEnvironment(environment);
        app.start(TESSIL_APP, arguments);
    }

    struct Outcome {
        int code = -1; // -1: it did not end by itself
        QString out;
        QString err;
    };
    // One run of the program to its end.
    Outcome run(const QStringList& arguments) const {
        QProcess app;
        start(app, arguments);
        const bool ended = app.waitForFinished(30000) && app.exitStatus() == QProcess::NormalExit;
        if (!ended) {
            app.kill();
            app.waitForFinished();
        }
        return {ended ? app.exitCode() : -1, QString::fromUtf8(app.readAllStandardOutput()),
                QString::fromUtf8(app.readAllStandardError())};
    }

    // Starts the program out of sight and waits until its service has announced itself.
    bool startApp(QProcess& app) const {
        start(app, {"--background"});
        // The service's own lines reach the log once Tessil has read its announcement.
        return app.waitForStarted() &&
               QTest::qWaitFor(
                   [this] { return logText().contains("[worker] wrote the control file"); }, 30000);
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

private:
    QTemporaryDir dir_;
};

bool matchesWhole(const QString& text, const QString& pattern) {
    return QRegularExpression("\\A(?:" + pattern + ")\\z",
                              QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}
} // namespace

// The whole program against the demo service: it starts the service, keeps a redacted log,
// leaves nothing running when it is told to stop, and answers its command-line options.
class TestAppProcess : public QObject {
    Q_OBJECT
private slots:
    void terminationSignalQuitsEverything_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void terminationSignalQuitsEverything() {
        QFETCH(int, signal);
        Home home;
        QProcess app;
        QVERIFY(home.startApp(app));
        const QString token = home.token();
        QVERIFY(!token.isEmpty());
        ::kill(pid_t(app.processId()), signal);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(home.controlFile()), 5000); // it ended cleanly too

        const QString lines = home.logText();
        QVERIFY(lines.contains("spawning worker: " DEMO_SERVICE));
        QVERIFY(lines.contains("(stopped by the app)"));
        QVERIFY(!lines.contains(token));
    }

    // A quit signal is honoured whatever holds the UI thread: taken up by the event loop when it
    // runs, and when it does not (a child held in a sleep), the program ends a second later with
    // the signal's code instead of when the hold lets go.
    void quitSignalIsHonouredWhenTheLoopIsHeld_data() {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("code");
        QTest::newRow("the loop runs") << false << 0;
        QTest::newRow("the loop is held") << true << 128 + SIGTERM;
    }
    void quitSignalIsHonouredWhenTheLoopIsHeld() {
        QFETCH(bool, held);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            QuitSignals quit;
            bool asked = false;
            QObject::connect(&quit, &QuitSignals::requested, [&asked] {
                asked = true;
                QCoreApplication::quit();
            });
            ::raise(SIGTERM);
            if (held) {
                ::sleep(10); // cut short by the end of the program
                ::_exit(3);
            }
            QCoreApplication::exec();
            // Taken up, the request leaves no ending pending.
            ::_exit(asked && ::alarm(0) == 0 ? 0 : 4);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QTEST(WEXITSTATUS(status), "code");
    }

    // Lines have gone through the redaction's patterns, and none of them became machine code:
    // the program holds no memory that is both writable and executable.
    void logsWithoutCompiledPatterns() {
        Home home;
        QProcess app;
        QVERIFY(home.startApp(app));
        QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QString mappings = QString::fromLatin1(maps.readAll());
        QVERIFY2(!mappings.contains(" rwxp "), qPrintable(mappings));
        app.terminate();
        QVERIFY(app.waitForFinished(15000));
    }

    void commandLineOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out"); // patterns of the whole output
        QTest::addColumn<QString>("err");
        const QString version =
            "Tessil " + QRegularExpression::escape(bundleVersion().value_or("unknown")) + "\n";
        const QString usage = "Usage: tessil[^\n]*\n"
                              "  --background +\\S[^\n]*\n"
                              "  --version +\\S[^\n]*\n"
                              "  --help +\\S[^\n]*\n"
                              "  --diagnostics +\\S[^\n]*\n";
        QTest::newRow("version") << QStringList{"--version"} << 0 << version << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << usage << "";
        QTest::newRow("help wins over version")
            << QStringList{"--version", "--help"} << 0 << usage << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                        << "tessil: unknown option --bogus\n\n" + usage;
        QTest::newRow("unknown option wins") << QStringList{"--help", "--versions"} << 2 << ""
                                             << "tessil: unknown option --versions\n\n" + usage;
        QTest::newRow("unknown option with terminal escapes")
            << QStringList{"--\x1b]0;owned\x07\x1b[2J"} << 2 << ""
            << QRegularExpression::escape("tessil: unknown option --\\x1b]0;owned\\x07\\x1b[2J") +
                   "\n\n" + usage;
        QTest::newRow("Qt's own options are Qt's")
            << QStringList{"-platform", "offscreen", "--platform=offscreen", "--reverse",
                           "--version"}
            << 0 << version << "";
    }

    void commandLineOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        Home home;
        const Home::Outcome outcome = home.run(arguments);
        QCOMPARE(outcome.code, code);
        QVERIFY2(matchesWhole(outcome.out, out), qPrintable(outcome.out));
        QVERIFY2(matchesWhole(outcome.err, err), qPrintable(outcome.err));
        QVERIFY(!QFile::exists(home.logFile())); // nothing was started, nothing logged
    }

    void diagnosticsWithoutAService() {
        Home home;
        const Home::Outcome outcome = home.run({"--diagnostics"});
        QCOMPARE(outcome.code, 0);
        const QStringList lines = outcome.out.split('\n');
        QCOMPARE(lines.first(), QString("Tessil diagnostics"));
        QCOMPARE(lines.at(2), QString("The Tessil service did not answer for diagnostics (not "
                                      "connected). Below is what the app itself knows."));
        QVERIFY(lines.contains("Audio inputs seen: unknown"));
        QVERIFY(lines.contains("--- Tessil service log (last 0 lines) ---"));
        // Finding no service, it started none and wrote no log of the running copy's.
        QVERIFY(!QFile::exists(home.controlFile()));
        QVERIFY(!QFile::exists(home.logFile()));
    }

    // A second launch asked for diagnostics reports on the running copy's service and leaves
    // that copy alone: no hand-over, nothing in its log, its service still up.
    void diagnosticsOfTheRunningCopysService() {
        Home home;
        QProcess app;
        QVERIFY(home.startApp(app));
        const QString token = home.token();
        QVERIFY(!token.isEmpty());
        const qsizetype logged = home.logText().size();

        const Home::Outcome outcome = home.run({"--diagnostics"});
        QCOMPARE(outcome.code, 0);
        QVERIFY2(outcome.out.contains("\nApp version: " + bundleVersion().value_or("unknown") +
                                      "\nService version: 0.9.0-demo\n"),
                 qPrintable(outcome.out));
        QVERIFY(outcome.out.contains("\nattached to running worker at http://127.0.0.1:"));
        QVERIFY(QRegularExpression("\n--- Tessil service log \\(last [1-9]\\d* lines\\) ---\n")
                    .match(outcome.out)
                    .hasMatch());
        QVERIFY(outcome.out.contains("\nwrote the control file ~/.config/velquor-tessil/"));
        QVERIFY(!outcome.out.contains("did not answer"));
        QVERIFY(!outcome.out.contains(token));
        QVERIFY(!outcome.err.contains(token));

        QCOMPARE(app.state(), QProcess::Running);
        QVERIFY(QFile::exists(home.controlFile()));
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(15000));
        // By the time it has quit, it would have logged a hand-over that came before.
        const QString since = home.logText().mid(logged);
        QVERIFY(since.contains("worker exited"));
        QVERIFY(!since.contains("a later launch"));
    }

    // A service whose diagnostics have members of the wrong kind: the report shows the rest and
    // names them, the error says so, and the program ends instead of waiting for ever.
    void diagnosticsWithMembersOfTheWrongKind() {
        Home home;
        home.environment.insert("TESSIL_DEMO_DIAGNOSTICS_WRONG_KIND", "log_tail,readiness");
        QProcess app;
        QVERIFY(home.startApp(app));
        const Home::Outcome outcome = home.run({"--diagnostics"});
        app.terminate();
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(outcome.code, 1);
        const QString unread = "\"readiness\" is not an object; \"log_tail\" is not a list";
        QVERIFY2(outcome.err.endsWith("\ntessil: could not read all of the service's "
                                      "diagnostics: " +
                                      unread + "\n"),
                 qPrintable(outcome.err));
        const QStringList lines = outcome.out.split('\n');
        QCOMPARE(lines.at(2), "Could not read all of the service's diagnostics: " + unread +
                                  ". Their lines are left out.");
        QVERIFY(lines.contains("Service version: 0.9.0-demo"));
        QVERIFY(!lines.contains("Audio inputs seen: unknown")); // the right kinds are read
        QVERIFY(lines.contains("--- Tessil service log (last 0 lines) ---"));
        QVERIFY(!outcome.out.contains("did not answer"));
    }
};

QTEST_GUILESS_MAIN(TestAppProcess)
#include "test_app_process.moc"
