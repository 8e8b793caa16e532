#include "platform/app_log.h"
#include "support/app_home.h"
#include "support/desktop_session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

// libICE keeps what it learnt of a connection that its client ended, with no call to free it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:IceAcceptConnection\n";
}

namespace {
// A session manager of the test's own, speaking XSMP as a desktop's does: it takes one client,
// asks it to save as at a logout, and tells it to end.
class SessionManager {
public:
    SessionManager() {
        char error[256] = {};
        IceSetIOErrorHandler([](IceConn) {}); // a client gone is no reason to end the test
        // Nor is a write to a client that has just closed its end, as session managers hold.
        std::signal(SIGPIPE, SIG_IGN);
        // A session of the test's own: any client on this computer may join (libICE frees the
        // name it asks about).
        const auto anyone = [](char*) -> Bool { return True; };
        if (!SmsInitialize("tessil-test", "1.0", &SessionManager::newClient, this, anyone,
                           sizeof error, error))
            return;
        int count = 0;
        if (!IceListenForConnections(&count, &listeners_, sizeof error, error) || count == 0)
            return;
        listenerCount_ = count;
        for (int i = 0; i < count; ++i) {
            IceSetHostBasedAuthProc(listeners_[i], anyone);
            auto* notifier = new QSocketNotifier(IceGetListenConnectionNumber(listeners_[i]),
                                                 QSocketNotifier::Read);
            IceListenObj listener = listeners_[i];
            QObject::connect(notifier, &QSocketNotifier::activated,
                             [this, listener] { _accept(listener); });
            notifiers_.emplace_back(notifier);
        }
        char* ids = IceComposeNetworkIdList(count, listeners_);
        address_ = QString::fromLatin1(ids);
        std::free(ids);
    }

    ~SessionManager() {
        notifiers_.clear();
        if (client_)
            SmsCleanUp(client_);
        if (listeners_)
            IceFreeListenObjs(listenerCount_, listeners_);
    }

    // For SESSION_MANAGER; empty when it could not listen.
    QString address() const { return address_; }
    bool registered() const { return registered_; }
    bool saved() const { return saved_; }
    bool gone() const { return gone_; }

    // As at a logout: save, for the session is ending, and ask to interact if need be.
    void saveForLogout() { SmsSaveYourself(client_, SmSaveBoth, True, SmInteractStyleAny, False); }
    void die() { SmsDie(client_); }

private:
    static Status newClient(SmsConn connection, SmPointer data, unsigned long* mask,
                            SmsCallbacks* callbacks, char**) {
        auto* self = static_cast<SessionManager*>(data);
        self->client_ = connection;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
                SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
                SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        callbacks->register_client = {[](SmsConn c, SmPointer d, char* previous) -> Status {
                                          std::free(previous);
                                          char* id = SmsGenerateClientID(c);
                                          SmsRegisterClientReply(c, id);
                                          std::free(id);
                                          static_cast<SessionManager*>(d)->registered_ = true;
                                          return 1;
                                      },
                                      self};
        callbacks->interact_request = {[](SmsConn c, SmPointer, int) { SmsInteract(c); }, self};
        callbacks->interact_done = {[](SmsConn, SmPointer, Bool) {}, self};
        callbacks->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {},
                                            self};
        callbacks->save_yourself_phase2_request = {
            [](SmsConn c, SmPointer) { SmsSaveYourselfPhase2(c); }, self};
        callbacks->save_yourself_done = {
            [](SmsConn, SmPointer d, Bool) { static_cast<SessionManager*>(d)->saved_ = true; },
            self};
        callbacks->close_connection = {[](SmsConn, SmPointer d, int count, char** reasons) {
                                           SmFreeReasons(count, reasons);
                                           static_cast<SessionManager*>(d)->gone_ = true;
                                       },
                                       self};
        callbacks->set_properties = {[](SmsConn, SmPointer, int count, SmProp** properties) {
                                         for (int i = 0; i < count; ++i)
                                             SmFreeProperty(properties[i]);
                                         std::free(properties);
                                     },
                                     self};
        callbacks->delete_properties = {[](SmsConn, SmPointer, int count, char** names) {
                                            for (int i = 0; i < count; ++i)
                                                std::free(names[i]);
                                            std::free(names);
                                        },
                                        self};
        callbacks->get_properties = {
            [](SmsConn c, SmPointer) { SmsReturnProperties(c, 0, nullptr); }, self};
        return 1;
    }

    void _accept(IceListenObj listener) {
        IceAcceptStatus status;
        IceConn connection = IceAcceptConnection(listener, &status);
        if (!connection || status != IceAcceptSuccess)
            return;
        auto* notifier =
            new QSocketNotifier(IceConnectionNumber(connection), QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, [this, connection, notifier] {
            if (IceProcessMessages(connection, nullptr, nullptr) == IceProcessMessagesIOError) {
                notifier->setEnabled(false);
                gone_ = true;
            }
        });
        notifiers_.emplace_back(notifier);
    }

    IceListenObj* listeners_ = nullptr;
    int listenerCount_ = 0;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
    QString address_;
    SmsConn client_ = nullptr;
    bool registered_ = false;
    bool saved_ = false;
    bool gone_ = false;
};
} // namespace

// The desktop's session manager ends the program as it ends the session: a logout's request to
// save is answered at once, and the end of the session (a quit event for the application) runs
// the program's own quit, which stops the service it started and leaves its log written.
class TestSessionEnd : public QObject {
    Q_OBJECT
private slots:
    void sessionEndQuitsEverything_data() {
        QTest::addColumn<bool>("logout"); // asked to save first, as at a logout
        QTest::newRow("told to end") << false;
        QTest::newRow("logout: saved, then told to end") << true;
    }
    void sessionEndQuitsEverything() {
        QFETCH(bool, logout);
        VirtualScreen screen;
        if (screen.name.isEmpty())
            QSKIP("Xvfb is needed for a session on X");
        SessionManager manager;
        QVERIFY(!manager.address().isEmpty());

        QTemporaryDir home;
        QProcessEnvironment environment = inHome(home);
        QVERIFY(environment.contains("XDG_RUNTIME_DIR"));
        environment.remove("TESSIL_TEST"); // a log is kept, in the temporary home
        environment.insert("VQTESSIL_WORKER_CMD", DEMO_SERVICE);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", screen.name);
        environment.insert("SESSION_MANAGER", manager.address());
        const PrivateBus bus; // no real desktop hears of this run
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        const QString logFile =
            AppLog::defaultDirectory(environment).value_or(QString()) + "/app.log";
        const auto logText = [&logFile] {
            QFile log(logFile);
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        };
        const QString controlFile = home.filePath(".config/velquor-tessil/control.json");

        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(TESSIL_APP, {"--background"});
        QVERIFY(app.waitForStarted());
        QVERIFY(QTest::qWaitFor(
            [&] { return logText().contains("[worker] wrote the control file"); }, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(manager.registered(), 10000);
        QVERIFY(QFile::exists(controlFile));

        if (logout) {
            manager.saveForLogout();
            QTRY_VERIFY_WITH_TIMEOUT(manager.saved(), 10000); // nothing holds the logout up
        }
        manager.die();
        QVERIFY(QTest::qWaitFor([&app] { return app.state() == QProcess::NotRunning; }, 15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == 0, qPrintable(app.readAllStandardError() + logText()));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(controlFile), 5000); // the service ended cleanly
        QVERIFY2(logText().contains("(stopped by the app)"), qPrintable(logText()));
    }
};

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "test_session_end.moc"
