#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// The whole program against the demo service: it starts the service, keeps a redacted log,
// and leaves nothing running when it is told to stop.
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
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("TESSIL_TEST"); // this run keeps a log, in the temporary home
        environment.insert("HOME", home.path());
        environment.insert("XDG_STATE_HOME", home.filePath("state"));
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("APP_SANDBOX_CONTAINER_ID", "tests"); // no real systemctl or launchctl
        environment.insert("VQTESSIL_WORKER_CMD", DEMO_SERVICE);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(TESSIL_APP, {"--background"});
        QVERIFY(app.waitForStarted());

        QFile control(home.filePath(".config/velquor-tessil/control.json"));
        QTRY_VERIFY_WITH_TIMEOUT(control.exists(), 20000);
        QVERIFY(control.open(QIODevice::ReadOnly));
        const QString token =
            QJsonDocument::fromJson(control.readAll()).object()["token"].toString();
        QVERIFY(!token.isEmpty());

        QFile log(home.filePath("state/Tessil/app.log"));
        auto logText = [&log] {
            log.close();
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        };
        // The service's own lines reach the log once Tessil has read its announcement.
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("[worker] wrote the control file"), 10000);
        ::kill(pid_t(app.processId()), signal);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!control.exists(), 5000); // the service ended cleanly too

        const QString lines = logText();
        QVERIFY(lines.contains("spawning worker: " DEMO_SERVICE));
        QVERIFY(lines.contains("(stopped by the app)"));
        QVERIFY(!lines.contains(token));
    }
};

QTEST_GUILESS_MAIN(TestAppProcess)
#include "test_app_process.moc"
