/*
 * Runs the demo service as a separate process and checks, over its HTTP control interface, what it
 * answers, what it writes under its home directory and how it exits. A test makes a temporary
 * home, starts a ServiceRun in it and reads the announcement from stdout; only then are the
 * address and token known, so requests come after that. The home is declared before the run, so
 * when the scope ends the process is stopped before its directory is deleted. Slots whose names
 * end in `_data` supply rows, and the partner test starts a new service for each row.
 */
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <memory>
#include <vector>

namespace {
// What came back for one request. `status` is 0 if no HTTP status arrived, and json() gives an
// empty object when the body is not a JSON object, so a comparison with an expected member fails
// instead of crashing.
struct Reply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// One run of the service under a temporary home, talked to over its control interface.
class ServiceRun {
public:
    // Only HOME is replaced; the rest of the environment is passed on. The files the tests look
    // for lie under this directory, which keeps runs apart from each other and from the user's own
    // settings.
    explicit ServiceRun(const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        process_.setProcessEnvironment(env);
    }
    // A failed check returns from the test early, so the process may still be running here.
    // Waiting after the kill keeps it from writing into the home while that is being removed.
    ~ServiceRun() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // `leadingArgs` go before the `worker` word, which is where the tests put their fault and
    // timing options. The port is given as 0, so the real one has to be taken from the announced
    // address.
    void start(const QStringList& leadingArgs) {
        process_.start(DEMO_SERVICE_PATH, leadingArgs + QStringList{"worker", "--control-port", "0",
                                                                    "--exit-with-parent"});
        QVERIFY(process_.waitForStarted(5000));
    }

    // Reads stdout until the announcement; the lines before it are kept in `before`.
    void readAnnouncement() {
        // A read can end in the middle of a line, so the unfinished part stays here until its
        // newline arrives.
        QByteArray pending;
        // The 10 seconds apply to each wait for more output, not to the whole search.
        while (process_.waitForReadyRead(10000) || process_.canReadLine()) {
            pending += process_.readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                const QJsonObject event = QJsonDocument::fromJson(line).object();
                // A line that is not JSON parses to an empty object, has no "event" and so lands
                // in `before` like other chatter.
                if (event.value("event") == QJsonValue("control")) {
                    url = event.value("url").toString();
                    token = event.value("token").toString().toUtf8();
                    return;
                }
                before.append(line);
            }
        }
        QFAIL("no announcement");
    }

    // Sends one request and blocks until it is answered. Without `withToken` the announced token
    // is used; an empty one given on purpose leaves the header out altogether, which is how a
    // request with no token is made.
    Reply call(const QByteArray& method, const QString& path, const QJsonObject& body = {},
               std::optional<QByteArray> withToken = std::nullopt) {
        QNetworkRequest request(QUrl(url + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const QByteArray presented = withToken.value_or(token);
        if (!presented.isEmpty())
            request.setRawHeader("X-Tessil-Token", presented);
        // `body` is sent only with a POST, and any method other than GET is sent as a POST.
        QNetworkReply* reply = method == "GET"
                                   ? network_.get(request)
                                   : network_.post(request, QJsonDocument(body).toJson());
        // wait() runs the event loop that the network access needs to make progress. isFinished()
        // is asked first because a reply that is already done will not emit the signal again.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(10000))
            qWarning("no reply to %s %s", method.constData(), qPrintable(path));
        // Status and body are read for 4xx and 5xx answers as well: Qt reports those as errors but
        // still keeps what the server sent.
        Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                     reply->readAll()};
        // The caller owns the reply. deleteLater() leaves the deletion to the event loop, after
        // the values have been copied into `result`.
        reply->deleteLater();
        return result;
    }

    // get() and post() drop the HTTP status, so use call() where the status itself is being
    // checked.
    QJsonObject get(const QString& path) { return call("GET", path).json(); }
    QJsonObject post(const QString& path, const QJsonObject& body = {}) {
        return call("POST", path, body).json();
    }

    // Waits for the process to end and gives its exit code.
    int finish() {
        // No test expects -1, so a process that does not end in time shows up as a wrong exit
        // code.
        if (!process_.waitForFinished(10000))
            return -1;
        return process_.exitCode();
    }
    QProcess& process() { return process_; }

    // The address and token are empty until readAnnouncement() has found them.
    QString url;
    QByteArray token;
    QList<QByteArray> before;

private:
    QProcess process_;
    QNetworkAccessManager network_;
};

// A complete, acceptable setup for the simulator. Tests copy it and replace a single member with
// insert(), so that a refusal can only come from that member.
const QJsonObject simSetup{{"campus_name", "First Lutheran"},
                           {"console", "sim"},
                           {"device_name", "First Lutheran console"},
                           {"connection_name", "My AI"},
                           {"apply", false},
                           {"accept_terms", true},
                           {"schedule", QJsonObject()}};

// Where the service puts its address and token while it runs. Tests expect the file to be gone
// after an orderly exit.
QString controlFilePath(const QTemporaryDir& home) {
    return home.path() + "/.config/velquor-tessil/control.json";
}
} // namespace

// Qt Test calls the private slots itself and pairs a test with its rows by name alone, so a test
// and its `_data` slot have to be renamed together.
class TestDemoService : public QObject {
    Q_OBJECT
private slots:
    void checksTheTokenOnEveryRequest_data();
    void checksTheTokenOnEveryRequest();
    void freshBoardNeedsSetupAndRefusesControlMode();
    void startsSetUpWhenAsked();
    void hostKeepsTheMicrophoneState();
    void errorRepliesFollowTheProtocol_data();
    void errorRepliesFollowTheProtocol();
    void setupAndControlModeSurviveARestart();
    void discoveryIsMadeUp_data();
    void discoveryIsMadeUp();
    void setupTakesATypedAddress_data();
    void setupTakesATypedAddress();
    void controlModeEndsByItself();
    void scheduleGivesTheNextWindow();
    void controlFileIsPrivateAndGoesWithTheService();
    void exitsBeforeAnnouncingWhenAsked();
    void brokenRepliesOnChosenPaths_data();
    void brokenRepliesOnChosenPaths();
    void atTheConnectionCapTheLongestIdleMakesRoom();
    void connectLinksAreFreshAccountWebsiteLinks();
    void audioInputsListReadAndSave();
    void diagnosticsDescribeTheService();
};

// The real token exists only once the service runs, so the rows name a kind of token and the test
// looks up the bytes.
void TestDemoService::checksTheTokenOnEveryRequest_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("presented"); // which token the request carries
    QTest::addColumn<int>("status");
    QTest::newRow("no token") << "/status"
                              << "none" << 401;
    QTest::newRow("wrong token") << "/status"
                                 << "wrong" << 401;
    // The first 31 of the 32 characters: a check that compared only as many characters as were
    // presented would let this through.
    QTest::newRow("token cut short") << "/status"
                                     << "prefix" << 401;
    // Expects 401 and not 404: the token is checked before the path, so a caller without it does
    // not learn which paths exist.
    QTest::newRow("unknown path, no token") << "/nowhere"
                                            << "none" << 401;
    QTest::newRow("right token") << "/status"
                                 << "right" << 200;
}

void TestDemoService::checksTheTokenOnEveryRequest() {
    QFETCH(QString, path);
    QFETCH(QString, presented);
    QFETCH(int, status);
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({});
    run.readAnnouncement();
    QCOMPARE(run.token.size(), 32);
    // The wrong token has the right length, 32, so it has to be turned down for its content.
    const QHash<QString, QByteArray> tokens{{"none", QByteArray()},
                                            {"wrong", QByteArray(32, 'a')},
                                            {"prefix", run.token.left(31)},
                                            {"right", run.token}};
    const Reply reply = run.call("GET", path, {}, tokens.value(presented));
    QCOMPARE(reply.status, status);
    if (status == 401)
        QCOMPARE(reply.json().value("error").toString(), QString("bad token"));
}

// The state before any setup: status already carries the terms and the defaults, while arming is
// refused with 403 and a reason.
void TestDemoService::freshBoardNeedsSetupAndRefusesControlMode() {
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({});
    run.readAnnouncement();

    const QJsonObject status = run.get("/status");
    QVERIFY(!status.value("version").toString().isEmpty());
    QCOMPARE(status.value("state").toString(), QString("ready"));
    QCOMPARE(status.value("needs_setup"), QJsonValue(true));
    QVERIFY(!status.value("terms").toString().isEmpty());
    QVERIFY(status.value("terms_version").toInt() > 0);
    QCOMPARE(status["console"]["console"].toString(), QString("sim"));
    // 900 seconds is the length of Control Mode when no `--apply-ttl-s` is given; the restart test
    // relies on the same figure.
    QCOMPARE(status["config"]["apply_ttl_s"].toInt(), 900);
    // Checks that the member is there and is a number, without tying the test to its value.
    QVERIFY(status["config"]["max_step_db"].isDouble());
    QCOMPARE(status["arming"]["mode"].toString(), QString("ADVISORY"));
    QCOMPARE(status["arming"]["can_apply"], QJsonValue(false));
    QVERIFY(status["schedule"].toObject().contains("tz"));
    QVERIFY(!status.contains("readiness"));    // the demo board gives no verdict
    QVERIFY(!status.contains("rating_offer")); // not before setup

    const Reply arm = run.call("POST", "/arm", {{"by", "test"}});
    QCOMPARE(arm.status, 403);
    QCOMPARE(arm.json().value("refused"), QJsonValue(true));
    QVERIFY(!arm.json().value("reason").toString().isEmpty());
}

// `--set-up` must give the state that otherwise takes a POST to /bootstrap: terms accepted, one
// schedule block and arming allowed.
void TestDemoService::startsSetUpWhenAsked() {
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({"--set-up"});
    run.readAnnouncement();
    const QJsonObject status = run.get("/status");
    QCOMPARE(status.value("needs_setup"), QJsonValue(false));
    QCOMPARE(status.value("terms_current"), QJsonValue(true));
    QCOMPARE(status["schedule"]["blocks"].toArray().size(), 1);
    QCOMPARE(run.call("POST", "/arm", {{"by", "test"}}).status, 200);
}

void TestDemoService::hostKeepsTheMicrophoneState() {
    // Home and process are created inside the loop, so the second pass starts with nothing left
    // from the first.
    for (const bool setUp : {false, true}) {
        QTemporaryDir home;
        ServiceRun run(home.path());
        run.start(setUp ? QStringList{"--set-up"} : QStringList());
        run.readAnnouncement();
        const QJsonObject told = run.post("/host", {{"mic_permission", "no_input_device"}});
        QCOMPARE(told.value("audio_enabled"), QJsonValue(setUp)); // sound is on once set up
        // Each caller sends only its own members; the others stay.
        const QJsonObject later = run.post("/host", {{"open_by_itself", false}});
        QCOMPARE(later["host"]["mic_permission"].toString(), QString("no_input_device"));
    }
}

// One row for each way a request can fail. The first two differ in that /nowhere does not exist at
// all (404), while /arm exists but does not take GET (405).
void TestDemoService::errorRepliesFollowTheProtocol_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    // Days are three-letter codes, so "sun" would pass and the full name does not.
    const QJsonObject badDay{
        {"blocks",
         QJsonArray{QJsonObject{
             {"day", "sunday"}, {"start", "09:00"}, {"end", "10:00"}, {"label", "Service"}}}}};
    // 09:00 to 12:01 is 181 minutes, one more than the 180 a service may last without
    // "confirm_long", which is not sent here.
    const QJsonObject longService{
        {"blocks",
         QJsonArray{QJsonObject{
             {"day", "sun"}, {"start", "09:00"}, {"end", "12:01"}, {"label", "Service"}}}}};
    QJsonObject withoutTerms = simSetup;
    withoutTerms.insert("accept_terms", false);
    QTest::newRow("unknown path") << QByteArray("GET") << "/nowhere" << QJsonObject() << 404;
    QTest::newRow("wrong method") << QByteArray("GET") << "/arm" << QJsonObject() << 405;
    QTest::newRow("bad day") << QByteArray("POST") << "/schedule" << badDay << 400;
    QTest::newRow("long block unconfirmed")
        << QByteArray("POST") << "/schedule" << longService << 400;
    QTest::newRow("wrong type") << QByteArray("POST") << "/host"
                                << QJsonObject{{"open_by_itself", "yes"}} << 400;
    QTest::newRow("unknown console")
        << QByteArray("POST") << "/console" << QJsonObject{{"console", "mars"}} << 400;
    QTest::newRow("terms not accepted")
        << QByteArray("POST") << "/bootstrap" << withoutTerms << 403;
    QJsonObject notAnAddress = simSetup;
    // 300 is too large for a part of an IPv4 address. setupTakesATypedAddress() shows the other
    // side: a readable address is accepted even if no console answers there.
    notAnAddress.insert("console", "ip:192.168.1.300");
    QTest::newRow("console address unreadable")
        << QByteArray("POST") << "/bootstrap" << notAnAddress << 400;
    // The request is well formed but names no existing connection, hence 404 and not 400.
    QTest::newRow("revoke unknown")
        << QByteArray("POST") << "/connections/revoke" << QJsonObject{{"id", "c_none"}} << 404;
}

// The rows run against a service that has not been set up. A 403 is a refusal and carries
// "refused" and "reason"; the other failures carry "error". Both are JSON.
void TestDemoService::errorRepliesFollowTheProtocol() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({});
    run.readAnnouncement();
    const Reply reply = run.call(method, path, body);
    QCOMPARE(reply.status, status);
    QVERIFY(reply.contentType.startsWith("application/json"));
    if (status == 403) {
        QCOMPARE(reply.json().value("refused"), QJsonValue(true));
        QVERIFY(!reply.json().value("reason").toString().isEmpty());
    } else {
        QVERIFY(!reply.json().value("error").toString().isEmpty());
    }
}

// Two runs share one home. The inner block ends the first process before the second starts, so
// whatever the second knows about the setup must come from disk.
void TestDemoService::setupAndControlModeSurviveARestart() {
    QTemporaryDir home;
    const QString config = home.path() + "/.config/velquor-tessil/config.toml";
    {
        ServiceRun run(home.path());
        run.start({"--config", config});
        run.readAnnouncement();
        const QJsonObject setup = run.post("/bootstrap", simSetup);
        QVERIFY(setup["connection"]["settings_ui_url"].toString().startsWith("https://"));
        QCOMPARE(run.get("/status").value("needs_setup"), QJsonValue(false));
        // The link handed out at setup must be the same one that /connector gives later.
        QCOMPARE(run.get("/connector").value("connector_url"),
                 setup["connection"]["settings_ui_url"]);

        QCOMPARE(run.call("POST", "/arm", {{"by", "test"}}).status, 200);
        const QJsonObject armed = run.get("/status").value("arming").toObject();
        QCOMPARE(armed["mode"].toString(), QString("APPLY"));
        // The lower bound leaves ten seconds for the time between arming and asking; the upper
        // bound is the full 900.
        QVERIFY(armed["apply_remaining_s"].toDouble() > 890);
        QVERIFY(armed["apply_remaining_s"].toDouble() <= 900);

        run.post("/disarm");
        const QJsonObject disarmed = run.get("/status").value("arming").toObject();
        QCOMPARE(disarmed["mode"].toString(), QString("ADVISORY"));
        // Disarming ends the mode but not the permission: `can_apply` stays true because setup is
        // done, unlike on a fresh board.
        QCOMPARE(disarmed["can_apply"], QJsonValue(true));
        // The answer to /quit must arrive before the process ends. After that come exit code 0 and
        // the removal of the control file.
        QCOMPARE(run.post("/quit").value("ok"), QJsonValue(true));
        QCOMPARE(run.finish(), 0);
        QVERIFY(!QFileInfo::exists(controlFilePath(home)));
    }
    // Unlike the control file, the saved state has to outlive the process; the second run depends
    // on it.
    QVERIFY(QFileInfo::exists(home.path() + "/.config/velquor-tessil/demo-state.json"));

    ServiceRun again(home.path());
    // An option the service does not know must be passed over, not stop it from starting.
    again.start({"--chatter", "--some-unknown-option", "--config", config});
    again.readAnnouncement();
    QVERIFY(again.before.size() >= 2); // chatter lines came first and did not hide the announcement
    const QJsonObject status = again.get("/status");
    QCOMPARE(status.value("needs_setup"), QJsonValue(false));
    QCOMPARE(status["config"]["campus_name"].toString(), QString("First Lutheran"));
    QCOMPARE(status["arming"]["mode"].toString(),
             QString("ADVISORY")); // Control Mode never carries over
    QVERIFY(status.contains("rating_offer"));
    // The single connection is the one made by /bootstrap in the first run.
    QCOMPARE(again.get("/connections").value("connections").toArray().size(), 1);
}

// Rows for a general scan, a Yamaha scan and addresses given as hints. Without "yamaha" the scan
// finds the x32 only.
void TestDemoService::discoveryIsMadeUp_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QStringList>("found"); // the addresses, in order
    QTest::addColumn<QStringList>("families");
    QTest::newRow("general scan") << QJsonObject{{"timeout_s", 3.0}, {"hints", QJsonArray()}}
                                  << QStringList{"192.168.1.40"} << QStringList{"x32"};
    QTest::newRow("Yamaha scan") << QJsonObject{{"timeout_s", 3.0},
                                                {"hints", QJsonArray()},
                                                {"yamaha", true}}
                                 << QStringList{"192.168.1.201", "192.168.1.202"}
                                 << QStringList{"yamaha-rcp", "yamaha-rcp"};
    // A hinted address that is known comes first in the answer, ahead of what the scan finds, and
    // brings up a Yamaha console even though no Yamaha scan was asked for.
    QTest::newRow("a known address tried")
        << QJsonObject{{"timeout_s", 3.0}, {"hints", QJsonArray{"192.168.1.201"}}}
        << QStringList{"192.168.1.201", "192.168.1.40"} << QStringList{"yamaha-rcp", "x32"};
    // A hint that matches nothing adds no entry and is no error.
    QTest::newRow("an unknown address tried")
        << QJsonObject{{"timeout_s", 3.0}, {"hints", QJsonArray{"10.9.9.9"}}}
        << QStringList{"192.168.1.40"} << QStringList{"x32"};
}

// Discovery answers from the made-up list, within the time it was asked for, on no network.
void TestDemoService::discoveryIsMadeUp() {
    QFETCH(QJsonObject, body);
    QFETCH(QStringList, found);
    QFETCH(QStringList, families);
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({"--scan-ms", "10"});
    run.readAnnouncement();
    const QJsonObject answer = run.post("/discover", body);
    // Collected in the order of the answer, so the comparisons below check order and number as
    // well as content.
    QStringList ips, familiesSeen;
    for (const QJsonValue& console : answer.value("consoles").toArray()) {
        ips << console["ip"].toString();
        familiesSeen << console["family"].toString();
        QVERIFY(!console["name"].toString().isEmpty());
        QVERIFY(!console["model"].toString().isEmpty());
    }
    QCOMPARE(ips, found);
    QCOMPARE(familiesSeen, families);
    // The hints come back unchanged, including an empty list.
    QCOMPARE(answer.value("hints"), body.value("hints"));
    QCOMPARE(answer.value("simulated"), QJsonValue(true));
}

// Values as the wizard sends them: "sim", or "ip:" followed by an address or a host name.
void TestDemoService::setupTakesATypedAddress_data() {
    QTest::addColumn<QString>("console");
    QTest::newRow("the simulator") << "sim"; // the church's times are kept for it too
    QTest::newRow("a console it knows") << "ip:192.168.1.201";
    QTest::newRow("an address nobody answers") << "ip:10.9.9.9";
    QTest::newRow("a host name") << "ip:foh-ql5.local";
}

// What the wizard sends is set up with its schedule, for the simulator and for an address, even
// one typed after "Continue anyway" (the board is then not reached).
void TestDemoService::setupTakesATypedAddress() {
    QFETCH(QString, console);
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({});
    run.readAnnouncement();
    QJsonObject setup = simSetup;
    setup.insert("console", console);
    // 08:00 to 12:30 is 270 minutes, and no "confirm_long" is sent. A POST to /schedule would
    // answer 400 to this block, but /bootstrap has to accept it.
    setup.insert("schedule",
                 QJsonObject{{"blocks", QJsonArray{QJsonObject{{"day", "sun"},
                                                               {"start", "08:00"},
                                                               {"end", "12:30"},
                                                               {"label", "Service"}}}}});
    const Reply reply = run.call("POST", "/bootstrap", setup);
    QCOMPARE(reply.status, 200);
    const QJsonObject answer = reply.json();
    QCOMPARE(answer["connection"]["name"].toString(), QString("My AI"));
    const QJsonObject status = run.get("/status");
    QCOMPARE(status.value("needs_setup"), QJsonValue(false));
    QCOMPARE(status["console"]["console"].toString(), console);
    // A long service sent at setup was asked about in the wizard: it is kept as sent.
    const QJsonObject schedule = run.get("/schedule");
    QCOMPARE(schedule["blocks"].toArray().at(0)["end"].toString(), QString("12:30"));
}

// Control Mode is cut to one second here, so the test can see it run out without a /disarm.
void TestDemoService::controlModeEndsByItself() {
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({"--apply-ttl-s", "1"});
    run.readAnnouncement();
    run.post("/bootstrap", simSetup);
    // Read from the answer to /arm itself, since a later /status might come after the second is
    // over.
    QCOMPARE(run.post("/arm", {{"by", "test"}}).value("arming")["mode"].toString(),
             QString("APPLY"));
    // The expression is evaluated again on each try, so a new GET is sent until the mode has
    // changed or 5 seconds have passed.
    QTRY_COMPARE_WITH_TIMEOUT(run.get("/status").value("arming")["mode"].toString(),
                              QString("ADVISORY"), 5000);
}

void TestDemoService::scheduleGivesTheNextWindow() {
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({});
    run.readAnnouncement();
    // 45 and 10 differ from the defaults of 30 and 15, so falling back to those would be noticed.
    // With this block the window opens on Wednesday at 17:45.
    const QJsonObject posted{
        {"blocks",
         QJsonArray{QJsonObject{
             {"day", "wed"}, {"start", "18:30"}, {"end", "20:30"}, {"label", "Rehearsal"}}}},
        {"pre_roll_min", 45},
        {"post_roll_min", 10},
        {"confirm_long", true}};
    const QJsonObject saved = run.post("/schedule", posted);
    QCOMPARE(saved["blocks"].toArray().size(), 1);
    QCOMPARE(saved["pre_roll_min"].toInt(), 45);

    const QJsonObject status = run.get("/status").value("schedule").toObject();
    const QDateTime windowStart =
        QDateTime::fromString(status["next_window_start"].toString(), Qt::ISODate);
    const QDateTime blockStart =
        QDateTime::fromString(status["next_block"]["starts_at"].toString(), Qt::ISODate);
    QVERIFY(windowStart.isValid());
    QCOMPARE(status["next_block"]["label"].toString(), QString("Rehearsal"));
    // Qt counts Monday as 1, so 3 is Wednesday.
    QCOMPARE(blockStart.toLocalTime().date().dayOfWeek(), 3);
    QCOMPARE(blockStart.toLocalTime().time(), QTime(18, 30));
    // The next window is always ahead: one that opens in the current minute is reported for a week
    // later, which is why exactly seven days is allowed.
    const qint64 ahead = QDateTime::currentDateTime().secsTo(windowStart);
    QVERIFY(ahead > 0 && ahead <= 7 * 24 * 3600);
    // The window opens with the pre-roll unless this very week's window is already open.
    if (!status["in_window"].toBool())
        QCOMPARE(windowStart.secsTo(blockStart) % (7 * 24 * 3600), 45 * 60);
}

// The file holds the token, so nobody but its owner may read or write it.
void TestDemoService::controlFileIsPrivateAndGoesWithTheService() {
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({});
    run.readAnnouncement();
    QFile file(controlFilePath(home));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject content = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(content.value("url").toString(), run.url);
    QCOMPARE(content.value("token").toString().toUtf8(), run.token);
    // Masks out the owner's bits; what remains must be empty.
    QCOMPARE(file.permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QVERIFY(run.url.startsWith("http://127.0.0.1:"));

    // terminate() asks the process to end, so it can still remove its file and exit with 0; kill()
    // would give it no chance to.
    run.process().terminate();
    QCOMPARE(run.finish(), 0);
    QVERIFY(!QFileInfo::exists(controlFilePath(home)));
}

// There is no announcement to read here, so the test goes straight from start() to finish().
void TestDemoService::exitsBeforeAnnouncingWhenAsked() {
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({"--exit-before-announce", "3", "--exit-line", "config unreadable"});
    QCOMPARE(run.finish(), 3);
    // Empty stdout shows that the exit came before the announcement.
    QCOMPARE(run.process().readAllStandardOutput(), QByteArray());
    // Trimming drops the final newline, which would otherwise leave an empty last entry. Earlier
    // lines on stderr are allowed.
    const QList<QByteArray> errors = run.process().readAllStandardError().trimmed().split('\n');
    QCOMPARE(errors.last(), QByteArray("config unreadable"));
    QVERIFY(!QFileInfo::exists(controlFilePath(home)));
}

// The second row keeps status 200 and the JSON content type, so only parsing the body reveals the
// fault.
void TestDemoService::brokenRepliesOnChosenPaths_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("html 500") << "--html-500" << 500 << QByteArray("text/html");
    QTest::newRow("bad json") << "--bad-json" << 200 << QByteArray("application/json");
}

void TestDemoService::brokenRepliesOnChosenPaths() {
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QTemporaryDir home;
    ServiceRun run(home.path());
    // The fault option takes the path it applies to as its value.
    run.start({fault, "/status"});
    run.readAnnouncement();
    const Reply broken = run.call("GET", "/status");
    QCOMPARE(broken.status, status);
    // A prefix is enough, since a charset may follow the type.
    QVERIFY(broken.contentType.startsWith(contentType));
    QJsonParseError error;
    QJsonDocument::fromJson(broken.body, &error);
    QVERIFY(error.error != QJsonParseError::NoError);
    QCOMPARE(run.call("GET", "/schedule").status, 200); // other paths are untouched
}

// Fills the interface with silent connections and then makes a request on one more. The oldest
// must be closed for it, and no other.
void TestDemoService::atTheConnectionCapTheLongestIdleMakesRoom() {
    constexpr int cap = 256; // the control interface's
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({});
    run.readAnnouncement();
    // Sockets cannot be copied, so the vector holds pointers; it also keeps the connections open
    // until the test ends.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < cap; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, quint16(QUrl(run.url).port()));
        QVERIFY(idle.back()->waitForConnected(5000));
    }
    QCOMPARE(run.call("GET", "/status").status, 200); // on one connection more
    // The first socket has waited longest. Its state changes only when the event loop handles the
    // close, hence the repeated check.
    QTRY_COMPARE(idle.front()->state(), QAbstractSocket::UnconnectedState);
    for (std::size_t i = 1; i < idle.size(); ++i)
        QCOMPARE(idle[i]->state(), QAbstractSocket::ConnectedState);
}

void TestDemoService::connectLinksAreFreshAccountWebsiteLinks() {
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({});
    run.readAnnouncement();
    QStringList codes;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject answer = run.post("/connect/code");
        const QUrl link(answer.value("connect_url").toString());
        // Compared without the query, because the code in it differs from call to call.
        QCOMPARE(link.scheme() + "://" + link.host() + link.path(),
                 QString("https://account.tessil.example/connect"));
        codes << QUrlQuery(link).queryItemValue("c");
        QVERIFY(!codes.last().isEmpty());
        QCOMPARE(answer.value("expires_in_s").toInt(), 540);
    }
    // Two calls must not give out the same code.
    QVERIFY(codes[0] != codes[1]);
}

// The picker's three calls: the inputs, a quick level reading, and a choice with its channel map
// that the next listing gives back.
void TestDemoService::audioInputsListReadAndSave() {
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({"--set-up", "--levels-ms", "10"});
    run.readAnnouncement();
    const QJsonObject listed = run.get("/audio/devices");
    // contains() compares whole objects, so the entry must have exactly these two members.
    QVERIFY(listed.value("devices").toArray().contains(
        QJsonObject{{"name", "USB Audio CODEC"}, {"channels", 2}}));
    QCOMPARE(listed.value("saved").toObject().value("device"), QJsonValue(""));

    const Reply levels =
        run.call("POST", "/audio/levels", {{"device", "USB Audio CODEC"}, {"channels", 2}});
    QCOMPARE(levels.status, 200);
    // One peak for each of the two channels asked for.
    QCOMPARE(levels.json().value("peak_dbfs").toArray().size(), 2);
    QCOMPARE(run.call("POST", "/audio/levels", {{"device", "Nowhere"}}).status, 400);

    // JSON object keys are text, so the channel numbers on the left are strings while the values
    // are numbers.
    const QJsonObject map{{"1", 3}, {"2", 0}};
    QVERIFY(run.post("/audio/device",
                     {{"device", "USB Audio CODEC"}, {"channels", 2}, {"input_map", map}})
                .value("ok")
                .toBool());
    const QJsonObject saved = run.get("/audio/devices");
    QCOMPARE(saved.value("saved").toObject().value("device"), QJsonValue("USB Audio CODEC"));
    QCOMPARE(saved.value("channel_map").toObject(), map);
    // An unknown device is refused for saving just as it is for the level reading above.
    QCOMPARE(run.call("POST", "/audio/device", {{"device", "Nowhere"}}).status, 400);
}

// The service's own account of itself, with what the app told it about its host, and never the
// token it is reached with.
void TestDemoService::diagnosticsDescribeTheService() {
    QTemporaryDir home;
    ServiceRun run(home.path());
    run.start({});
    run.readAnnouncement();
    // These values are known to the service only because the app reports them; the checks below
    // look for them in the diagnostics.
    run.post("/host", {{"mic_permission", "denied"},
                       {"worker_restarts", 2},
                       {"last_worker_error", "exited with 1"}});
    const Reply reply = run.call("GET", "/diagnostics");
    QCOMPARE(reply.status, 200);
    const QJsonObject diagnostics = reply.json();
    QCOMPARE(diagnostics.value("version"), run.get("/status").value("version"));
    QVERIFY(!diagnostics.value("macos").toString().isEmpty());
    QVERIFY(!diagnostics.value("chip").toString().isEmpty());
    QCOMPARE(diagnostics["permissions"]["microphone"].toString(), QString("denied"));
    // Nothing was posted about the local network, so only the type is checked.
    QVERIFY(diagnostics["permissions"]["local_network"].isString());
    const QJsonArray devices = diagnostics.value("audio_devices").toArray();
    QVERIFY(!devices.isEmpty());
    for (const QJsonValue& device : devices)
        QVERIFY(device["name"].isString() && device["channels"].toInt() > 0);
    QCOMPARE(diagnostics.value("worker_restarts"), QJsonValue(2));
    QCOMPARE(diagnostics.value("last_worker_error"), QJsonValue("exited with 1"));
    const QJsonArray tail = diagnostics.value("log_tail").toArray();
    QVERIFY(std::any_of(tail.begin(), tail.end(), [](const QJsonValue& line) {
        return line.toString().startsWith("wrote the control file");
    }));
    // Searches the raw body, so the token would be found in any member, the log lines included.
    QVERIFY(!reply.body.contains(run.token));
}

// Gives the tests a core application without a display; its event loop is what the network calls
// and signal spies run on. The .moc file is included because a Q_OBJECT class is declared in this
// .cpp.
QTEST_GUILESS_MAIN(TestDemoService)
#include "test_demo_service.moc"
