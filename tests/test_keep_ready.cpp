/*
 * Checks how Tessil gets opened at login and before a service: wake times are worked out from a
 * schedule, written into launchd, systemd and autostart files, and loaded through the system's
 * tools. The agents run on a scripted process runner and a temporary home, so their commands are
 * recorded and not executed, and their files are compared byte by byte with golden ones. Later
 * tests put DesktopAlwaysOn on top of an agent and a login item, and AppState on top of that, to
 * follow one failure from a command up to the message shown. A few tests use real programs to read
 * the written files back or to try the process runner itself.
 */
#include "app_state/app_state.h"
#include "platform/app_log.h"
#include "platform/desktop_always_on.h"
#include "platform/launch_arguments.h"
#include "platform/login_item_xdg.h"
#include "platform/preferences.h"
#include "platform/user_files.h"
#include "platform/wake_agent_launchd.h"
#include "platform/wake_agent_systemd.h"
#include "support/app_rig.h"
#include "support/fake_policy.h"
#include "support/wait.h"
#include "worker/schedule.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Characters both the Desktop Entry and the systemd quoting reserve, in a path both can start.
const QString oddExecutable = QStringLiteral("/opt/My Apps/Tes sil $HOME;`x`/tessil");

// Ends in a space because FakeRunner keys a call by its program and arguments joined with spaces:
// this text plus "daemon-reload" is exactly the key of that call.
const QString systemctl = QStringLiteral("/usr/bin/systemctl --user ");
const QString wakeTimer = QStringLiteral("com.velquor.tessil.wake.timer");

// Gives the bytes of a file in the golden folder. QVERIFY needs a void function, so a missing file
// ends the whole run through qFatal; returning empty bytes would look like a mismatch in the code
// under test.
QByteArray golden(const QString& name) {
    QFile file(QFINDTESTDATA(QStringLiteral("golden/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", qPrintable(name));
    return file.readAll();
}

// An unreadable file gives a marker and not empty bytes, so a comparison tells a file that is not
// there from one that is there and empty. It can also be polled while another process has yet to
// write the file.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Text that is not valid JSON becomes an empty object and so an empty schedule, with no error. A
// typing mistake in a test's JSON therefore shows up as absent wake times.
ServiceSchedule scheduleFrom(const QByteArray& json) {
    return ServiceSchedule::fromJson(QJsonDocument::fromJson(json).object());
}

// Joins the times with single spaces in the order given, so one string checks count, order and
// values. No times give the empty string, which the rows for rejected blocks expect.
QString texts(const QList<WakeTime>& times) {
    QStringList list;
    for (const WakeTime& time : times)
        list << time.text();
    return list.join(QStringLiteral(" "));
}

// Day, hour, minute, with Sunday as day 0: Sunday 08:30 and Wednesday 18:05. The golden wake files
// and the "2 wake time(s)" log lines belong to these values and must change with them.
const QList<WakeTime> twoTimes = {{0, 8, 30}, {3, 18, 5}};

// Records every program run; answers with scripted exit codes and output.
class FakeRunner : public ProcessRunner {
public:
    // One entry for each run, in order, kept even when the program then turns out to be missing.
    // The same text is the key into the three hashes below.
    QStringList calls; // "program argument argument"
    // A call without an entry exits 0, so a test scripts just the calls that should fail.
    QHash<QString, int> exitCodes;
    QHash<QString, QString> outputs;
    QHash<QString, QString> errorOutputs;
    QStringList missing; // programs that cannot be started

    // The parameters are taken by value because a coroutine can outlive the caller's temporaries.
    // Since this is a coroutine, the throw is held in the task and reaches whoever awaits it, not
    // the line that calls run().
    QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override {
        const QString call = (QStringList{program} + arguments).join(QLatin1Char(' '));
        calls << call;
        if (missing.contains(program))
            throw TextError(program + QStringLiteral(": No such file or directory"));
        co_return ProcessResult{exitCodes.value(call, 0), outputs.value(call),
                                errorOutputs.value(call)};
    }
};

// Stands in for the system's login item, so that DesktopAlwaysOn can be tested for how often it
// enables the item and what it does when that fails.
class FakeLoginItem : public LoginItem {
public:
    QStringList calls;
    // Thrown by both enable() and disable() until a test resets it.
    std::optional<LoginItemError> failure;
    void enable() override { act(QStringLiteral("enable")); }
    void disable() override { act(QStringLiteral("disable")); }

private:
    // Records before it throws, so a failed attempt counts as a call too. The once-per-run test
    // relies on this when it expects two enables, the first of them refused.
    void act(const QString& call) {
        calls << call;
        if (failure)
            throw *failure;
    }
};

// A home and configuration folder of its own, so that no test touches the real ones.
struct Home {
    // Deleted with everything in it when the Home goes out of scope, so each test and each data
    // row starts from an empty folder.
    QTemporaryDir dir;
    // Starts out empty and does not inherit from the process, so a variable set on the developer's
    // machine cannot reach the agents.
    QProcessEnvironment env;
    // Shared with the agents made below, so a test can script exit codes after an agent exists and
    // read the calls once it has run.
    std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
    QStringList log;

    // Neither folder is created here: the writers have to make them, and a test can check that
    // nothing at all was written. The scripted user id, with the line break the real tool prints,
    // becomes the gui/501 domain in the launchctl calls.
    Home() {
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        runner->outputs[QStringLiteral("/usr/bin/id -u")] = QStringLiteral("501\n");
    }
    // The returned function holds a pointer to this Home, so the Home must outlive whatever logs
    // through it and must not be copied or moved meanwhile.
    WakeAgent::Log logger() {
        return [this](const QString& line) { log << line; };
    }
    // Each call makes a new agent on the same folder and runner. When a test syncs through one and
    // removes through another, the removal has to work from the files, not from something the
    // first agent remembers.
    std::shared_ptr<SystemdWakeAgent> systemd() {
        return std::make_shared<SystemdWakeAgent>(env, runner, oddExecutable, logger());
    }
    std::shared_ptr<LaunchdWakeAgent> launchd() {
        return std::make_shared<LaunchdWakeAgent>(env, runner, logger());
    }
    // Takes the last part with its suffix, such as "wake.timer", while plist() below adds the
    // suffix itself and takes just "wake".
    QString unit(const QString& name) const {
        return dir.filePath(QStringLiteral("config/systemd/user/com.velquor.tessil.") + name);
    }
    QString plist(const QString& name) const {
        return dir.filePath(
            QStringLiteral("home/Library/LaunchAgents/com.velquor.tessil.%1.plist").arg(name));
    }
    QString autostart() const {
        return dir.filePath(QStringLiteral("config/autostart/com.velquor.tessil.desktop"));
    }
};

// Runs a program to its end: its exit code, -1 when it did not run; what it said goes to `said`.
int exitCodeOf(const QString& program, const QStringList& arguments, QString* said = nullptr) {
    QProcess process;
    // Error output is merged in so that `said` holds warnings as well; the callers require it to
    // be empty where a tool should have nothing to object to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The limit is 20 seconds. The wait also fails when the program could not be started, so both
    // cases give -1 and leave `said` untouched.
    if (!process.waitForFinished(20000))
        return -1;
    if (said)
        *said = QString::fromUtf8(process.readAll());
    // After a crash the exit code means nothing, so it is reported as -1 and cannot pass for a
    // success.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A program at `path` that writes its arguments, one a line, to `record`.
void makeRecorder(const QString& path, const QString& record) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The shell's printf repeats its format for each argument, which gives one line apiece: a
    // start with --background records "--background" and a line break. The record path stands in
    // single quotes, so it must not hold an apostrophe itself.
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(record).toUtf8());
    // Closed before anything runs it: the content has to be flushed, and Linux refuses to execute
    // a file that is still open for writing.
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

// One file the application writes: where it lies in a Home, and a write of it that gives back
// why it was not done, none when it was.
struct Writer {
    // Relative to the Home's temporary folder, and equal to the place the writer picks by itself
    // from the environment; the test puts its obstacle there beforehand.
    QString path;
    std::function<std::optional<QString>(Home&)> write;
};

// An outcome that is neither done nor carries a failure, as a sandboxed build gives, would read as
// written here. The writers below run in a Home without the sandbox variable, so that case does
// not arise.
std::optional<QString> failureOf(const AgentOutcome& outcome) {
    return outcome.done ? std::nullopt : outcome.failure;
}

// Brings the different ways of reporting a failed write, exceptions, agent outcomes and a log
// line, to one shape. A writer added here gets a row for each squatter: 7 writers and 6 squatters
// make 42 rows.
QHash<QString, Writer> writers() {
    return {
        {"autostart entry",
         {"config/autostart/com.velquor.tessil.desktop",
          [](Home& home) -> std::optional<QString> {
              try {
                  XdgAutostartItem(home.env, oddExecutable).enable();
                  return std::nullopt;
              } catch (const LoginItemError& error) {
                  return error.text();
              }
          }}},
        {"wake unit",
         {"config/systemd/user/com.velquor.tessil.wake.service",
          [](Home& home) { return failureOf(awaitTask(home.systemd()->sync(twoTimes))); }}},
        {"login unit",
         {"config/systemd/user/com.velquor.tessil.login.service",
          [](Home& home) { return failureOf(awaitTask(home.systemd()->installLoginAgent())); }}},
        {"wake plist",
         {"home/Library/LaunchAgents/com.velquor.tessil.wake.plist",
          [](Home& home) { return failureOf(awaitTask(home.launchd()->sync(twoTimes))); }}},
        {"login plist",
         {"home/Library/LaunchAgents/com.velquor.tessil.login.plist",
          [](Home& home) { return failureOf(awaitTask(home.launchd()->installLoginAgent())); }}},
        {"preferences",
         {"config/Velquor/Tessil.conf",
          [](Home& home) -> std::optional<QString> {
              // Made anew for each write, and so after the obstacle is in place. Its constructor
              // reads the file and logs to the Home when it cannot, which the test checks
              // separately from the failed write.
              SettingsPreferences preferences(home.dir.filePath("config/Velquor/Tessil.conf"),
                                              home.logger());
              try {
                  preferences.setValue("theme_mode", "dark");
                  return std::nullopt;
              } catch (const TextError& error) {
                  return error.text();
              }
          }}},
        {"log",
         {"state/app.log",
          [](Home& home) -> std::optional<QString> {
              // The log raises nothing when its file cannot be written. It says so in a line of
              // its own tail, so the last line is looked at to learn whether "a line" reached the
              // file.
              AppLog log(home.dir.filePath("state"));
              log.log("a line");
              if (log.tail().last().startsWith("log file: not written"))
                  return log.tail().last();
              return std::nullopt;
          }}},
    };
}

// What can lie where a file of the application's belongs; each a write must leave as it is.
const QStringList squatters = {"link to a file",      "FIFO",     "folder", "device",
                               "another user's file", "full disk"};

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once for each row of
// it. Several slots share their name with the free function they test, which is why the calls to
// those functions carry a leading `::`. Each test builds its own Home or Rig, so the order of the
// tests does not matter.
class TestKeepReady : public QObject {
    Q_OBJECT
private slots:
    // Rows that give no pre_roll_min show the default of 30 minutes: 09:00 becomes 8:30. The text
    // form does not pad its numbers, so five past six in the evening reads 18:5.
    void wakeTimes_data() {
        QTest::addColumn<QByteArray>("schedule");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one time for two equal starts")
            << QByteArray(R"({"blocks": [{"day": "sun", "start": "09:00", "label": "Service"},
                          {"day": "sun", "start": "09:00", "label": "Sound check"}]})")
            << "WakeTime(0, 8:30)";
        QTest::newRow("no pre-roll")
            << QByteArray(R"({"blocks": [{"day": "sat", "start": "23:50"}], "pre_roll_min": 0})")
            << "WakeTime(6, 23:50)";
        // 00:10 less 30 minutes is minute -20 of the week. Adding the 10080 minutes of a week
        // gives 10060, which is day 6 and minute 1420 of it, so Saturday 23:40.
        QTest::newRow("wraps back into Saturday")
            << QByteArray(R"({"blocks": [{"day": "sun", "start": "00:10"}], "pre_roll_min": 30})")
            << "WakeTime(6, 23:40)";
        // This and the next two rows hold blocks that cannot be read. Such a block gives no wake
        // time and no error.
        QTest::newRow("day written out")
            << QByteArray(R"({"blocks": [{"day": "Sunday", "start": "09:00"}]})") << "";
        QTest::newRow("start without minutes")
            << QByteArray(R"({"blocks": [{"day": "sun", "start": "9"}]})") << "";
        QTest::newRow("start not a number")
            << QByteArray(R"({"blocks": [{"day": "sun", "start": "nine:00"}]})") << "";
        // The blocks are listed with Wednesday first, yet Sunday has to come out first: the order
        // follows the week and not the schedule.
        QTest::newRow("ascending minute of the week")
            << QByteArray(R"({"blocks": [{"day": "wed", "start": "18:35"},
                          {"day": "sun", "start": "09:00"}]})")
            << "WakeTime(0, 8:30) WakeTime(3, 18:5)";
        // The start hour is the largest 32-bit int, and turning it into minutes exceeds that type,
        // hence the LL here. The product is 128849018820; modulo 10080 it leaves 7620, which is
        // day 5 at 7:00.
        QTest::newRow("far out of range wraps without overflow")
            << QByteArray(R"({"blocks": [{"day": "sun", "start": "2147483647:0"}],
                          "pre_roll_min": 0})")
            << WakeTime{int((2147483647LL * 60) % 10080 / 1440),
                        int((2147483647LL * 60) % 10080 % 1440 / 60), 0}
                   .text();
    }
    void wakeTimes() {
        QFETCH(QByteArray, schedule);
        QFETCH(QString, expected);
        // Without the leading `::` the name would find this slot itself, as a member hides the
        // free function.
        QCOMPARE(texts(::wakeTimes(scheduleFrom(schedule))), expected);
    }

    // These are comparisons of whole texts, so a changed space or line order fails too. Other
    // tests compare the files on disk with the same golden files, so a deliberate change of format
    // means updating the golden file once.
    void agentTextsMatchGoldenFiles() {
        QCOMPARE(wakeAgentPlist(twoTimes), golden("wake_agent.plist"));
        QCOMPARE(loginAgentPlist(), golden("login_agent.plist"));
        QCOMPARE(XdgAutostartItem::entry(oddExecutable), golden("autostart.desktop"));
        QCOMPARE(SystemdWakeAgent::wakeService(oddExecutable), golden("wake.service"));
        QCOMPARE(SystemdWakeAgent::wakeTimer(twoTimes), golden("wake.timer"));
        QCOMPARE(SystemdWakeAgent::loginService(oddExecutable), golden("login.service"));
    }

    void plistEscapesTheLabel() {
        // The label starts with the prefix the guard asks for, so it is accepted, and its &, < and
        // > must come out as XML entities for the plist to stay well formed.
        const QByteArray text = agentPlist("com.velquor.tessil.a&b<c>", {});
        QVERIFY(text.contains("<string>com.velquor.tessil.a&amp;b&lt;c&gt;</string>"));
    }

    // The middle row is the narrow one: it begins with com.velquor.tessil but has another letter
    // where the dot belongs, so a comparison without the dot would let it through.
    void labelGuard_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("another program's agent") << "com.apple.wake";
        QTest::newRow("prefix without its dot") << "com.velquor.tessilx.wake";
        QTest::newRow("empty") << "";
    }
    // A label outside the application's own names is a programming error and raises
    // std::invalid_argument, unlike a failed write, which comes back as an outcome. The message
    // has to name the label.
    void labelGuard() {
        QFETCH(QString, label);
        try {
            agentPlist(label, {});
            QFAIL("the label was accepted");
        } catch (const std::invalid_argument& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     "label outside com.velquor.tessil.*: " + label);
        }
    }

    void sandboxedBuildTouchesNothing_data() {
        QTest::addColumn<bool>("launchd");
        QTest::newRow("launchd") << true;
        QTest::newRow("systemd") << false;
    }
    void sandboxedBuildTouchesNothing() {
        QFETCH(bool, launchd);
        Home home;
        // macOS sets this variable for a sandboxed application. The systemd agent is expected to
        // obey it as well, so both rows share one check.
        home.env.insert(QStringLiteral("APP_SANDBOX_CONTAINER_ID"), QStringLiteral("x"));
        // One branch is converted by hand because the two agents' pointer types have no common
        // type for the conditional to pick.
        const std::shared_ptr<WakeAgent> agent =
            launchd ? std::shared_ptr<WakeAgent>(home.launchd()) : home.systemd();
        // A braced list is evaluated from left to right, so the three log lines below come in this
        // order.
        for (const AgentOutcome& outcome :
             {awaitTask(agent->sync(twoTimes)), awaitTask(agent->removeAll()),
              awaitTask(agent->installLoginAgent())}) {
            QVERIFY(!outcome.done);
            QVERIFY(!outcome.failure); // skipped on purpose: nothing to show
        }
        QCOMPARE(home.log, QStringList({"wake agent: skipped (sandboxed build)",
                                        "wake agent: skipped (sandboxed build)",
                                        "login agent: skipped (sandboxed build)"}));
        QVERIFY(home.runner->calls.isEmpty());
        // Not even the folders for the units or plists may have been made.
        QVERIFY(QDir(home.dir.path()).isEmpty());
    }

    void systemdSync_data() {
        QTest::addColumn<QString>("failing"); // the call that exits 1
        QTest::addColumn<QString>("said");    // its error output
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("failure"); // empty: loaded
        // The full sequence of a sync: take down the timer that may be loaded, let systemd read
        // the new files, then load the timer. A failing row expects the part of it that runs up to
        // the failing call.
        const QStringList all = {systemctl + "disable --now " + wakeTimer,
                                 systemctl + "daemon-reload",
                                 systemctl + "enable --now " + wakeTimer};
        QTest::newRow("loaded") << QString() << QString() << all << QString();
        // The failed reload ends the sequence, so enable is not tried. The reason is the tool's
        // own words, with its name in front and without the line break at the end.
        QTest::newRow("no user manager")
            << all.at(1) << "Failed to connect to bus: No medium found\n"
            << all.mid(0, 2) << "systemctl: Failed to connect to bus: No medium found";
        // With no error output to quote, the reason is made of the command, without its folder,
        // and the exit code.
        QTest::newRow("enable fails without a word")
            << all.at(2) << QString() << all
            << "systemctl --user enable --now " + wakeTimer + " exit 1";
    }
    void systemdSync() {
        QFETCH(QString, failing);
        QFETCH(QString, said);
        QFETCH(QStringList, calls);
        QFETCH(QString, failure);
        Home home;
        // Set for each row, the successful one included: a failure to disable a timer that was not
        // loaded must not stop the sync.
        home.runner->exitCodes[systemctl + "disable --now " + wakeTimer] = 5; // nothing loaded
        // The row "loaded" has an empty key here, which matches no call, so nothing is made to
        // fail.
        home.runner->exitCodes[failing] = 1;
        // The line break in front must be skipped when the reason is picked. For the row without
        // words it is the whole output, which then has to count as nothing said.
        home.runner->errorOutputs[failing] = "\n" + said;
        const AgentOutcome outcome = awaitTask(home.systemd()->sync(twoTimes));
        QCOMPARE(outcome.done, failure.isEmpty());
        QCOMPARE(outcome.failure.value_or(QString()), failure);
        QCOMPARE(home.runner->calls, calls);
        // This line comes first whether or not the loading worked, and its exit code tells which.
        // Both failing rows expect 1, although they fail at different steps.
        QCOMPARE(home.log.first(), QStringLiteral("wake agent: com.velquor.tessil.wake 2 wake "
                                                  "time(s), bootstrap exit %1")
                                       .arg(failure.isEmpty() ? 0 : 1));
        if (failure.isEmpty()) {
            QCOMPARE(contentOf(home.unit("wake.service")), golden("wake.service"));
            QCOMPARE(contentOf(home.unit("wake.timer")), golden("wake.timer"));
            return;
        }
        // Units the user manager never took would only lie there: the next try writes them anew.
        QCOMPARE(home.log.last(), "wake agent: removed com.velquor.tessil.wake again, as it could "
                                  "not be loaded");
        QVERIFY(QDir(home.dir.filePath("config/systemd/user")).isEmpty());
    }

    // Here the runner throws and gives no exit code. The agent must turn that into a failure with
    // the same text, for the wake timer and the login unit alike, and clear away the units it had
    // written.
    void systemdWithoutSystemctlFails() {
        Home home;
        home.runner->missing << QStringLiteral("/usr/bin/systemctl");
        const QString missing = "/usr/bin/systemctl: No such file or directory";
        QCOMPARE(awaitTask(home.systemd()->sync(twoTimes)).failure, missing);
        QCOMPARE(home.log, QStringList({"wake agent: failed (" + missing + ")",
                                        "wake agent: removed com.velquor.tessil.wake again, as "
                                        "it could not be loaded"}));
        QCOMPARE(awaitTask(home.systemd()->installLoginAgent()).failure, missing);
        QVERIFY(home.log.contains("login agent: failed (" + missing + ")"));
        QVERIFY(QDir(home.dir.filePath("config/systemd/user")).isEmpty());
    }

    void systemdSyncWithoutTimesRemovesTheUnits() {
        Home home;
        QVERIFY(awaitTask(home.systemd()->sync(twoTimes)).done);
        // Forgets the calls of the first sync, so that the comparison below sees just those of the
        // removal.
        home.runner->calls.clear();
        // An empty list is no error: it means there is nothing to wake for. The outcome is done,
        // the timer is disabled, both unit files go, and no daemon-reload is expected.
        QVERIFY(awaitTask(home.systemd()->sync({})).done);
        QCOMPARE(home.runner->calls, QStringList(systemctl + "disable --now " + wakeTimer));
        QCOMPARE(home.log.last(), "wake agent: removed com.velquor.tessil.wake (no service times)");
        QVERIFY(!QFile::exists(home.unit("wake.service")));
        QVERIFY(!QFile::exists(home.unit("wake.timer")));
    }

    void systemdLoginAgent() {
        Home home;
        QVERIFY(awaitTask(home.systemd()->installLoginAgent()).done);
        QCOMPARE(contentOf(home.unit("login.service")), golden("login.service"));
        // The unit is enabled without --now, unlike the timer: systemd then starts it at the next
        // login and not at once.
        QCOMPARE(home.runner->calls,
                 QStringList({systemctl + "daemon-reload",
                              systemctl + "enable com.velquor.tessil.login.service"}));
        QCOMPARE(home.log, QStringList("login agent: wrote com.velquor.tessil.login"));

        // The second install finds the unit of the first one in place. When the reload fails, the
        // unit is removed again, so a failed renewal leaves no login unit behind.
        home.runner->exitCodes[systemctl + "daemon-reload"] = 1;
        const AgentOutcome failed = awaitTask(home.systemd()->installLoginAgent());
        QVERIFY(!failed.done);
        QCOMPARE(failed.failure, "systemctl --user daemon-reload exit 1");
        // Skips the line of the first install and the first line of the second; what remains is
        // the failure and the clearing away.
        QCOMPARE(home.log.mid(2), QStringList({"login agent: failed (systemctl --user "
                                               "daemon-reload exit 1)",
                                               "login agent: removed com.velquor.tessil.login "
                                               "again, as it could not be loaded"}));
        QVERIFY(!QFile::exists(home.unit("login.service")));
    }

    // Both units are put in place first, so that the removal has something to do for each.
    // Afterwards the unit folder must be empty, which covers the login service too although it was
    // not stopped.
    void systemdRemoveAll() {
        Home home;
        QVERIFY(awaitTask(home.systemd()->sync(twoTimes)).done);
        QVERIFY(awaitTask(home.systemd()->installLoginAgent()).done);
        home.runner->calls.clear();
        QVERIFY(awaitTask(home.systemd()->removeAll()).done);
        // The login service is only disabled: it may be the process that runs this.
        QCOMPARE(home.runner->calls,
                 QStringList({systemctl + "disable --now " + wakeTimer,
                              systemctl + "disable com.velquor.tessil.login.service"}));
        QCOMPARE(home.log.last(), "wake agent: removed com.velquor.tessil.wake and "
                                  "com.velquor.tessil.login (open by itself is off)");
        QVERIFY(QDir(home.dir.filePath("config/systemd/user")).isEmpty());
    }

    void launchdSteps() {
        Home home;
        const auto agent = home.launchd();
        // The domain comes from the scripted output "501" with its line break, so this key also
        // checks that the break is trimmed off.
        const QString bootstrap =
            "/bin/launchctl bootstrap gui/501 " + home.plist(QStringLiteral("wake"));
        home.runner->exitCodes[bootstrap] = 5;
        QCOMPARE(awaitTask(agent->sync(twoTimes)).failure,
                 "launchctl bootstrap gui/501 " + home.plist(QStringLiteral("wake")) + " exit 5");
        // The bootout comes before the bootstrap, because launchd does not load a label that is
        // loaded already. It has no scripted result and exits 0 here.
        QCOMPARE(
            home.runner->calls,
            QStringList({"/usr/bin/id -u", "/bin/launchctl bootout gui/501/com.velquor.tessil.wake",
                         bootstrap}));
        QCOMPARE(home.log.last(), "wake agent: com.velquor.tessil.wake 2 wake time(s), bootstrap "
                                  "exit 5");
        // launchd loads it at the next login all the same, so it stays.
        QCOMPARE(contentOf(home.plist("wake")), golden("wake_agent.plist"));

        home.runner->calls.clear();
        QVERIFY(awaitTask(agent->installLoginAgent()).done);
        QVERIFY(home.runner->calls.isEmpty()); // launchd loads it at the next login
        QCOMPARE(contentOf(home.plist("login")), golden("login_agent.plist"));
        QCOMPARE(home.log.last(), "login agent: wrote com.velquor.tessil.login");

        // The same agent asks for the user id again, so the expected calls begin with it once
        // more. Both labels are booted out, although the login agent was not loaded by the
        // install.
        QVERIFY(awaitTask(agent->removeAll()).done);
        QCOMPARE(
            home.runner->calls,
            QStringList({"/usr/bin/id -u", "/bin/launchctl bootout gui/501/com.velquor.tessil.wake",
                         "/bin/launchctl bootout gui/501/com.velquor.tessil.login"}));
        QVERIFY(QDir(home.dir.filePath("home/Library/LaunchAgents")).isEmpty());
    }

    // The plists lie under the home folder, so without HOME there is no place to write to. The
    // sync must come back with a reason, and the single log line shows that there was nothing to
    // clear away.
    void launchdWithoutHomeFails() {
        Home home;
        home.env.remove(QStringLiteral("HOME"));
        QCOMPARE(awaitTask(home.launchd()->sync(twoTimes)).failure,
                 "HOME is not set to an absolute folder");
        QCOMPARE(home.log, QStringList("wake agent: failed (HOME is not set to an absolute "
                                       "folder)"));
    }

    void autostartEntry() {
        Home home;
        // The XDG base directory rules make a relative path invalid and have it ignored, so the
        // entry must go to .config under HOME, not to a folder that depends on where the program
        // was started.
        home.env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("relative"));
        XdgAutostartItem item(home.env, oddExecutable);
        QCOMPARE(item.path(),
                 home.dir.filePath("home/.config/autostart/com.velquor.tessil.desktop"));
        item.enable();
        QCOMPARE(contentOf(item.path()), golden("autostart.desktop"));
        item.disable();
        QVERIFY(!QFile::exists(item.path()));
        // Would fail the test by throwing: disabling an entry that is already gone has to count as
        // done.
        item.disable(); // nothing left to remove
    }

    void writesNeverFollowALink() {
        Home home;
        const QString target = home.dir.filePath("elsewhere");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
        file.close();
        QVERIFY(QDir().mkpath(QFileInfo(home.autostart()).path()));
        // The link sits exactly where the entry belongs and points to a file of the user's.
        // Opening that path for writing in the plain way would follow it and overwrite "mine".
        QVERIFY(QFile::link(target, home.autostart()));
        XdgAutostartItem item(home.env, oddExecutable);
        try {
            item.enable();
            QFAIL("wrote through the link");
        } catch (const LoginItemError& error) {
            QCOMPARE(error.code(), "failed");
        }
        // Deleting acts on the link and not on what it points to, so the user's file still has to
        // hold its text afterwards.
        item.disable(); // removes the link itself
        QVERIFY(!QFileInfo(home.autostart()).isSymLink());
        QCOMPARE(contentOf(target), "mine");
    }

    // Only the user's own regular file is replaced, and only whole: whatever else lies there, or
    // a disk that takes no more, fails the write, reported, and leaves it all as it was.
    void everyWriterReplacesOnlyItsOwnFileWhole_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("squatter");
        // A QHash has no fixed order, so the rows may come in a different order from run to run.
        // Their names, such as "wake unit, FIFO", are what identifies them.
        for (const QString& writer : writers().keys())
            for (const QString& squatter : squatters)
                QTest::newRow(qPrintable(writer + ", " + squatter)) << writer << squatter;
    }
    void everyWriterReplacesOnlyItsOwnFileWhole() {
        QFETCH(QString, writer);
        QFETCH(QString, squatter);
        Home home;
        const Writer w = writers().value(writer);
        const QString path = home.dir.filePath(w.path);
        const QString elsewhere = home.dir.filePath("elsewhere");
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // With a link, the user's text lies at the other end; for another user's file it lies at
        // the path itself. The remaining squatters leave this object unused.
        QFile mine(squatter == "link to a file" ? elsewhere : path);
        if (squatter == "link to a file" || squatter == "another user's file") {
            QVERIFY(mine.open(QIODevice::WriteOnly));
            mine.write("mine");
            mine.close();
        }
        if (squatter == "link to a file")
            QVERIFY(QFile::link(elsewhere, path));
        // A plain open of a FIFO waits for the other end, so a writer that did not look first
        // would hang here and not fail.
        if (squatter == "FIFO")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        if (squatter == "folder")
            QVERIFY(QDir().mkpath(path));
        if (squatter == "device" && ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("no device can be made here");
        // The row runs as root, whom file permissions do not stop. What has to refuse the write is
        // therefore the writer's own look at the owner.
        if (squatter == "another user's file" &&
            (::geteuid() != 0 || ::chown(name.constData(), 65534, 65534) != 0))
            QSKIP("a file of another user's needs root to make");
        // Writes a good file first. The failing write later has something to lose, and its content
        // and inode can be compared.
        if (squatter == "full disk")
            QCOMPARE(w.write(home), std::nullopt);
        // lstat looks at the link itself where stat would follow it, so a link that got replaced
        // by a regular file is noticed.
        struct stat before {};
        QCOMPARE(::lstat(name.constData(), &before), 0);
        const QDir folder(QFileInfo(path).path());
        // Hidden and System matter: without them a temporary file with a leading dot, or the FIFO
        // and the device, would be left out of the list.
        const auto entries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        const QStringList there = folder.entryList(entries);
        // Content is read for a regular file alone, since reading a FIFO would wait for a writer.
        const bool regular = S_ISREG(before.st_mode) && squatter != "device";
        const QByteArray content = regular ? contentOf(path) : QByteArray();

        std::optional<QString> failure;
        if (squatter == "full disk") {
            // As on a full disk: no file grows past a few bytes, and a write past that fails.
            rlimit old{};
            ::getrlimit(RLIMIT_FSIZE, &old);
            // Only the soft limit is lowered, so the process may raise it again without any
            // privilege.
            rlimit tiny = old;
            tiny.rlim_cur = 3;
            // A write past the limit sends SIGXFSZ, which ends the process by default. Ignored, it
            // lets the write fail with an error the writer can report.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &tiny);
            home.log.clear();
            // The limit holds for the whole process, the test's own output included, so nothing
            // but the write happens before it is lifted.
            failure = w.write(home);
            ::setrlimit(RLIMIT_FSIZE, &old);
            // Put back after the limit, so that no write can meet the signal's default action
            // while the limit is still in force.
            std::signal(SIGXFSZ, previous);
        } else {
            failure = w.write(home);
        }

        QVERIFY2(failure, "the write was reported done");
        // Where something else lies at the path, the reason must name the path and say what it is.
        // On a full disk the cause is the failed write, so its wording is left open.
        if (squatter != "full disk")
            QVERIFY2(failure->contains(path + " is "), qPrintable(*failure));
        struct stat after {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        // The same inode shows that the file was not swapped for a new one, which equal content
        // alone would not tell.
        QCOMPARE(after.st_ino, before.st_ino);
        if (regular)
            QCOMPARE(contentOf(path), content);
        if (squatter == "link to a file")
            QCOMPARE(contentOf(elsewhere), "mine");
        // Nothing half-written is left beside it.
        QCOMPARE(folder.entryList(entries), there);
        // Preferences read their file before they write it, so the same obstacle is logged once
        // more as a failed read. The last part after " is " is taken from the write's reason, so
        // both messages must describe it alike. In the full disk row the file is readable and
        // there is nothing to log.
        if (writer == "preferences" && squatter != "full disk")
            QVERIFY(home.log.contains("preferences: not read, defaults for this run (" + path +
                                      " is " + failure->section(" is ", -1) + ")"));
    }

    void preferencesRoundTripAndRefuseAHugeFile() {
        Home home;
        const QString path = home.dir.filePath("config/Velquor/Tessil.conf");
        {
            // Lives in a block of its own, so it is gone before the file is looked at. The values
            // read later can then come from nowhere but the disk.
            SettingsPreferences preferences(path, home.logger());
            // A file that does not exist yet is the normal first start: the value is invalid and,
            // as the empty log further down shows, nothing is reported.
            QVERIFY(!preferences.value("dev_mode").isValid());
            preferences.setValue("dev_mode", true);
            // Bytes that are not printable text have to survive the way through the text file and
            // back.
            preferences.setValue("window/geometry", QByteArray("\x01\x02"));
            preferences.remove("nothing");
        }
        QVERIFY(contentOf(path).contains("dev_mode=true"));
        SettingsPreferences again(path, home.logger());
        QCOMPARE(again.value("dev_mode").toBool(), true);
        QCOMPARE(again.value("window/geometry").toByteArray(), QByteArray("\x01\x02"));
        QVERIFY(home.log.isEmpty());

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte past the limit, so 1048577 bytes, is the smallest size that must be refused.
        QVERIFY(file.resize(SettingsPreferences::sizeLimit + 1));
        file.close();
        SettingsPreferences huge(path, home.logger());
        QVERIFY(!huge.value("dev_mode").isValid());
        QCOMPARE(home.log, QStringList("preferences: not read, defaults for this run (" + path +
                                       " is larger than 1048576 bytes)"));
        // An instance that could not read its file runs on defaults. Letting it save would put
        // those in place of content it has not seen, so setValue must throw and the size must stay
        // as it was.
        bool refused = false;
        try {
            huge.setValue("dev_mode", false);
        } catch (const TextError&) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(QFileInfo(path).size(), SettingsPreferences::sizeLimit + 1); // left as it was
    }

    // The login files are read back by the desktop's own tools: the autostart entry must pass
    // the validator and, launched through GLib, start the program with its argument; the units
    // must pass systemd's check, which also looks for the program they name.
    void loginFilesStartTheProgram_data() {
        // The false entries mark paths that kind of file cannot name: a percent sign for the
        // desktop entry, quotes and the backslash for systemd. Those are expected to be refused in
        // the next pair of tests.
        QTest::addColumn<QString>("folder"); // of the program, under the temporary folder
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("systemd");
        QTest::newRow("space, dollar, semicolon, backtick")
            << "My Apps/a $HOME;`x`" << true << true;
        QTest::newRow("quote, apostrophe, backslash") << "a\"b'c\\d" << true << false;
        QTest::newRow("percent") << "100% $USER %h" << false << true;
        QTest::newRow("non-ASCII") << "Programme \u00fc \u2192" << true << true;
    }
    void loginFilesStartTheProgram() {
        QFETCH(QString, folder);
        QFETCH(bool, desktop);
        QFETCH(bool, systemd);
        Home home;
        const QString executable = home.dir.filePath(folder + "/tessil");
        const QString record = home.dir.filePath("arguments");
        // Puts a small script where the program would be, so that a start leaves its arguments in
        // a file that can be checked.
        makeRecorder(executable, record);
        if (desktop) {
            XdgAutostartItem item(home.env, executable);
            item.enable();
            const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
            const QString gio = QStandardPaths::findExecutable("gio");
            // A skip leaves the function at once, so the systemd half of the row is not run
            // either.
            if (validator.isEmpty() || gio.isEmpty())
                QSKIP("desktop-file-validate and gio are needed to read the entry back");
            QString said;
            // The exit code alone is not enough: the validator can print a warning and still exit
            // 0, so its output must be empty as well.
            QCOMPARE(exitCodeOf(validator, {item.path()}, &said), 0);
            QCOMPARE(said, QString());
            QCOMPARE(exitCodeOf(gio, {"launch", item.path()}, &said), 0);
            // gio returns without waiting for the program it started, so the record is polled
            // until it appears or the time runs out.
            QTRY_COMPARE(contentOf(record), "--background\n");
        }
        if (systemd) {
            // Built by hand because Home's own systemd() is tied to the fixed odd path, and this
            // one must name the recorder. The fake runner keeps the real systemd out of it; the
            // units are just written.
            const auto agent = std::make_shared<SystemdWakeAgent>(home.env, home.runner, executable,
                                                                  home.logger());
            QVERIFY(awaitTask(agent->sync(twoTimes)).done);
            QVERIFY(awaitTask(agent->installLoginAgent()).done);
            const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
            if (analyze.isEmpty())
                QSKIP("systemd-analyze is needed to check the units");
            QString said;
            // Checks the three units together, since the timer refers to its service. Manual pages
            // are left out of the check, and printed warnings fail the row through the empty
            // output expected next.
            QCOMPARE(exitCodeOf(analyze,
                                {"verify", "--man=no", home.unit("wake.timer"),
                                 home.unit("wake.service"), home.unit("login.service")},
                                &said),
                     0);
            QCOMPARE(said, QString());
        }
    }

    // A path a login file cannot name so that the desktop starts it is refused with the reason,
    // and nothing is written: no success is logged for a file that would be rejected.
    void loginFilesRefuseAPathTheyCannotName_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("desktopReason"); // empty: written
        QTest::addColumn<QString>("systemdReason");
        const QString control = "the program's path holds a control character: ";
        // The control character is shown percent-encoded, %0A for a line break, so that the reason
        // stays on one line in the log.
        QTest::newRow("newline") << "/opt/a\nb/tessil" << control + "/opt/a%0Ab/tessil"
                                 << control + "/opt/a%0Ab/tessil";
        QTest::newRow("tab") << "/opt/a\tb/tessil" << control + "/opt/a%09b/tessil"
                             << control + "/opt/a%09b/tessil";
        QTest::newRow("percent")
            << "/opt/100%/tessil"
            << "the program's path holds a %, which the desktop cannot start: /opt/100%/tessil"
            << QString();
        // The reverse of the percent row: the desktop entry can quote these three characters, so
        // it is written, and just the systemd units are refused.
        for (const QString c : {"\"", "'", "\\"})
            QTest::newRow(qPrintable("holds " + c))
                << "/opt/a" + c + "b/tessil" << QString()
                << "the program's path holds " + c + ", which systemd cannot start: /opt/a" + c +
                       "b/tessil";
    }
    void loginFilesRefuseAPathTheyCannotName() {
        QFETCH(QString, executable);
        QFETCH(QString, desktopReason);
        QFETCH(QString, systemdReason);
        Home home;
        XdgAutostartItem item(home.env, executable);
        try {
            item.enable();
            // Reached when the entry was written, which is right just for rows without a desktop
            // reason.
            QVERIFY2(desktopReason.isEmpty(), "the entry was written");
        } catch (const LoginItemError& error) {
            QCOMPARE(error.code(), "failed");
            QCOMPARE(error.text(), desktopReason);
            QVERIFY(!QFile::exists(item.path()));
        }
        const auto agent =
            std::make_shared<SystemdWakeAgent>(home.env, home.runner, executable, home.logger());
        const AgentOutcome wake = awaitTask(agent->sync(twoTimes));
        const AgentOutcome login = awaitTask(agent->installLoginAgent());
        QCOMPARE(wake.failure.value_or(QString()), systemdReason);
        QCOMPARE(login.failure.value_or(QString()), systemdReason);
        if (systemdReason.isEmpty())
            return;
        // Two lines and no "removed again" line: the path is refused before a unit is written, so
        // there is nothing to clear away.
        QCOMPARE(home.log, QStringList({"wake agent: failed (" + systemdReason + ")",
                                        "login agent: failed (" + systemdReason + ")"}));
        // "enable" is not part of the word "disable", so this leaves open whether the old timer
        // was taken down first.
        QVERIFY(!home.runner->calls.join(' ').contains("enable"));
        QVERIFY(QDir(home.dir.filePath("config/systemd/user")).isEmpty());
    }

    void opensAtLoginOncePerRun() {
        Home home;
        const auto login = std::make_shared<FakeLoginItem>();
        DesktopAlwaysOn alwaysOn(home.systemd(), login, home.logger());
        // The block leaves out its start. The timer expected further down shows that a default
        // start is used, unlike for a start that is given but cannot be read.
        const ServiceSchedule schedule = scheduleFrom(R"({"blocks": [{"day": "sun"}]})");
        login->failure = LoginItemError("denied", "not allowed");
        // The login item's refusal comes back as the reason, and it does not count as opened, so
        // the next call has to try again.
        QCOMPARE(awaitTask(alwaysOn.keepReady(::wakeTimes(schedule))), "not allowed");
        QVERIFY(home.log.contains("open at login: failed (not allowed)"));
        QVERIFY(!alwaysOn.openedAtLogin());
        login->failure.reset();
        QCOMPARE(awaitTask(alwaysOn.keepReady(::wakeTimes(schedule))), std::nullopt); // tried again
        awaitTask(alwaysOn.keepReady(::wakeTimes(schedule)));                         // not again
        // Three calls to keepReady, but two enables: the refused one and the one that worked.
        // After a success the item is left alone for the rest of the run.
        QCOMPARE(login->calls, QStringList({"enable", "enable"}));
        QVERIFY(home.log.contains("open at login: enabled"));
        QVERIFY(QFile::exists(home.unit("wake.timer")));

        // Turning off must go all the way even when one part fails: the login item throws, yet the
        // wake units are still removed and the state is no longer "opened at login".
        login->failure = LoginItemError("failed", "gone");
        awaitTask(alwaysOn.stop());
        QVERIFY(home.log.contains("open at login: disable failed (gone)"));
        QVERIFY(!QFile::exists(home.unit("wake.timer"))); // removed all the same
        QVERIFY(!alwaysOn.openedAtLogin());
    }

    // Without a systemd user manager the autostart entry still opens Tessil at login, but the
    // wake timer cannot be loaded: its units go again and the reason comes back.
    void withoutAUserManagerOnlyTheAutostartEntryStays() {
        Home home;
        home.runner->exitCodes[systemctl + "daemon-reload"] = 1;
        home.runner->errorOutputs[systemctl + "daemon-reload"] =
            "Failed to connect to bus: No medium found\n";
        DesktopAlwaysOn alwaysOn(home.systemd(),
                                 std::make_shared<XdgAutostartItem>(home.env, oddExecutable),
                                 home.logger());
        const ServiceSchedule schedule =
            scheduleFrom(R"({"blocks": [{"day": "sun", "start": "09:00"}]})");
        QCOMPARE(awaitTask(alwaysOn.keepReady(::wakeTimes(schedule))),
                 "systemctl: Failed to connect to bus: No medium found");
        // The two halves are independent: the reason returned belongs to the wake timer, while the
        // login entry is in place and counts as such.
        QVERIFY(alwaysOn.openedAtLogin());
        QCOMPARE(contentOf(home.autostart()), golden("autostart.desktop"));
        QVERIFY(QDir(home.dir.filePath("config/systemd/user")).isEmpty());
    }

    void unavailableLoginItemFallsBackToTheLoginAgent() {
        Home home;
        DesktopAlwaysOn alwaysOn(home.launchd(), std::make_shared<UnavailableLoginItem>(),
                                 home.logger());
        // No wake times are given, and still the login agent is installed: opening at login does
        // not depend on a schedule. The log must not mention the login item, as an unavailable one
        // is no failure.
        awaitTask(alwaysOn.keepReady({}));
        QVERIFY(alwaysOn.openedAtLogin());
        QCOMPARE(contentOf(home.plist("login")), golden("login_agent.plist"));
        QVERIFY(!home.log.join('\n').contains("open at login"));
    }

    void turningOpenByItselfOffRemovesEntryAndUnits() {
        Home home;
        Rig rig;
        // The real policy with real files on the fake runner, so this test runs from the app's
        // switch down to the files on disk.
        rig.alwaysOn = std::make_shared<DesktopAlwaysOn>(
            home.systemd(), std::make_shared<XdgAutostartItem>(home.env, oddExecutable),
            home.logger());
        // The answers are set before the app is started, because its first status already makes it
        // fetch the schedule and write the files.
        rig.worker->nextClient->statusDoc = QJsonObject{{"state", "ready"}};
        rig.worker->nextClient->replies["GET /schedule"] =
            QJsonDocument::fromJson(R"({"blocks": [{"day": "wed", "start": "18:35"}]})").object();
        AppState& app = rig.started(); // the first status keeps it ready
        QCOMPARE(contentOf(home.autostart()), golden("autostart.desktop"));
        // 18:35 less the default 30 minutes is 18:05, written the way systemd's OnCalendar takes
        // it, with padded numbers.
        QVERIFY(contentOf(home.unit("wake.timer")).contains("OnCalendar=Wed *-*-* 18:05:00"));

        awaitTask(app.setOpenByItself(false));
        QVERIFY(!QFile::exists(home.autostart()));
        QVERIFY(QDir(home.dir.filePath("config/systemd/user")).isEmpty());
        // Turning it off is told to the service as well and stored in the preferences, so that
        // both agree with the removed files.
        QCOMPARE(rig.service().calls.last(), "POST /host {\"open_by_itself\":false}");
        QCOMPARE(rig.prefs->values.value("open_by_itself"), QVariant(false));
    }

    void keepReadyGoesOnAfterEachFailure() {
        Rig rig;
        const auto policy = std::make_shared<FakePolicy>();
        rig.alwaysOn = policy;
        // Names a console at an address, so the board is not the demo board and the hardware wake
        // is sent at all.
        rig.worker->nextClient->statusDoc =
            QJsonObject{{"state", "ready"}, {"console", QJsonObject{{"console", "ip:10.0.0.5"}}}};
        AppState& app = rig.started();
        FakeWorkerClient& service = rig.service();
        // Starting the app has already kept it ready once; calls, log and policy are emptied so
        // that just the explicit call below is seen.
        service.calls.clear();
        rig.log.clear();
        policy->kept.clear(); // from the first status
        service.refusals["POST /host"] = "host refused";
        service.refusals["GET /schedule"] = "schedule refused";
        service.refusals["POST /wake/hardware"] = "wake refused";
        // Without a schedule the app asks the service for one; the second argument asks for the
        // hardware wake. All three requests are refused, and each must still be made and logged
        // under its own heading.
        awaitTask(app.keepReady(std::nullopt, true));
        QCOMPARE(service.calls,
                 QStringList({"POST /host {\"open_by_itself\":true}", "GET /schedule",
                              "POST /wake/hardware {\"if_needed\":true}"}));
        QCOMPARE(rig.log,
                 QStringList({"keep ready (host): host refused", "keep ready: schedule refused",
                              "keep ready (wake): wake refused"}));
        // Without a schedule the policy is not called at all. Handing it an empty list would take
        // down a timer that still holds good.
        QVERIFY(policy->kept.isEmpty());

        // A given schedule is used as it is.
        service.calls.clear();
        awaitTask(app.keepReady(
            QJsonDocument::fromJson(
                R"({"pre_roll_min": 5, "blocks": [{"day": "sun", "start": "09:00"}]})")
                .object()));
        // No GET, since the schedule was handed in, and no hardware wake, since the second
        // argument was left out. The pre-roll of 5 minutes turns 09:00 into 8:55.
        QCOMPARE(service.calls, QStringList("POST /host {\"open_by_itself\":true}"));
        QCOMPARE(policy->kept.size(), 1);
        QCOMPARE(policy->kept.first(), QList<WakeTime>({{0, 8, 55}}));
    }

    // What keeps open by itself from being in place reaches the app log and stays to be shown
    // until a later try works or the operator turns it off.
    void openByItselfProblemIsLoggedAndKept() {
        Rig rig;
        const auto policy = std::make_shared<FakePolicy>();
        policy->problem = "systemctl: Failed to connect to bus: No medium found";
        rig.alwaysOn = policy;
        AppState& app = rig.started();
        awaitTask(app.keepReady());
        QCOMPARE(app.openByItselfProblem(), policy->problem);
        QVERIFY(rig.log.contains("keep ready: systemctl: Failed to connect to bus: No medium "
                                 "found"));
        policy->problem.reset();
        awaitTask(app.keepReady());
        QCOMPARE(app.openByItselfProblem(), std::nullopt);

        policy->problem = "no way";
        awaitTask(app.keepReady());
        QCOMPARE(app.openByItselfProblem(), "no way");
        // Turning it off clears the problem, although the policy is still set to report one: what
        // is not wanted cannot be in trouble.
        awaitTask(app.setOpenByItself(false));
        QCOMPARE(app.openByItselfProblem(), std::nullopt);
    }

    void readinessFixKeepsReadyThenRechecks() {
        Rig rig;
        const auto policy = std::make_shared<FakePolicy>();
        rig.alwaysOn = policy;
        AppState& app = rig.started();
        rig.service().calls.clear();
        // A reason as the service sends it; its action is what leads fixReadiness to keepReady.
        const ReadinessReason reason(QJsonObject{{"fix", QJsonObject{{"action", "keep_ready"}}}});
        awaitTask(app.fixReadiness(reason));
        // The order matters: the host setting and the schedule come first, and readiness is
        // checked again afterwards, so that the status fetched last shows the effect of the fix.
        // No hardware wake is asked for.
        QCOMPARE(rig.service().calls,
                 QStringList({"POST /host {\"open_by_itself\":true}", "GET /schedule",
                              "POST /readiness", "GET /status"}));
        QCOMPARE(policy->kept.size(), 2); // the first status's and the fix's
    }

    void noHardwareWakeForTheDemoBoardOrWhenOff() {
        Rig rig;
        const auto policy = std::make_shared<FakePolicy>();
        rig.alwaysOn = policy;
        AppState& app = rig.started(); // the status names no board: the demo board
        rig.service().calls.clear();
        // The hardware wake is asked for and a schedule is given, so the demo board alone is what
        // holds the request back.
        awaitTask(app.keepReady(QJsonObject{}, true));
        QCOMPARE(rig.service().count("POST /wake/hardware"), 0);
        awaitTask(app.setOpenByItself(false));
        QCOMPARE(policy->stops, 1);
    }

    // Uses the real runner. A shell would expand $HOME and strip the quotes; here the four
    // arguments have to arrive just as they were given.
    void processRunnerPassesArgumentsWithoutAShell() {
        QProcessRunner runner;
        const ProcessResult echoed =
            awaitTask(runner.run("/bin/echo", {"a b", "$HOME", "\"q\"", "%n"}));
        QCOMPARE(echoed.exitCode, 0);
        QCOMPARE(echoed.output, "a b $HOME \"q\" %n\n");
        // An exit code other than 0 is a result like any other. An exception is kept for a program
        // that cannot be started, and its text begins with the program's path; FakeRunner follows
        // the same split.
        QCOMPARE(awaitTask(runner.run("/bin/false", {})).exitCode, 1);
        QVERIFY(raisedBy<TextError>(
                    runner.run("/nonexistent/program", {}),
                    [](const TextError& e) { return e.text(); }, "started")
                    .startsWith("/nonexistent/program: "));
    }

    void launchedInBackground_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("native"); // -1: none, 0/1: its answer, 2: it fails
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("asked");
        const QStringList background = {"tessil", "--background"};
        const QStringList plain = {"tessil"};
        QTest::newRow("argument, native side not asked") << background << 1 << true << false;
        QTest::newRow("no argument, no native side") << plain << -1 << false << false;
        QTest::newRow("native side says yes") << plain << 1 << true << true;
        QTest::newRow("native side says no") << plain << 0 << false << true;
        QTest::newRow("native side fails") << plain << 2 << false << true;
    }
    void launchedInBackground() {
        QFETCH(QStringList, arguments);
        QFETCH(int, native);
        QFETCH(bool, expected);
        QFETCH(bool, asked);
        bool wasAsked = false;
        // Left empty when there is no native side, so the function has to check it before calling.
        std::function<bool()> ask;
        if (native >= 0) {
            ask = [&] {
                wasAsked = true;
                if (native == 2)
                    throw TextError("no reply");
                return native == 1;
            };
        }
        QCOMPARE(::launchedInBackground(arguments, ask), expected);
        // The argument settles the question by itself, so the native side must not be asked then.
        // A native side that fails counts as a no, which opens the program in the plain way.
        QCOMPARE(wasAsked, asked);
    }
};

// Provides main() with the application object that processes and polling need for their events.
// The moc file is included after it because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestKeepReady)
#include "test_keep_ready.moc"
