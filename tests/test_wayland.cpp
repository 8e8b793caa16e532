/*
 * Starts the built application under a headless Weston compositor and checks that it shows its
 * window over Wayland and asks the service for its status. HeadlessWeston runs two processes, the
 * compositor and a weston-debug client that prints the protocol traffic, and mapped() searches
 * that text for the application's window. HttpStub plays the service. The compositor has to be up
 * before the application starts, because the application is given no X11 display to turn to.
 */
#include "support/app_home.h"
#include "support/http_stub.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A headless Weston of the test's own, with its protocol traffic written down, so that the test
// sees what a Wayland client asks of the compositor.
class HeadlessWeston {
public:
    // Returning early leaves up_ false, which is how the caller learns of a failure. The socket
    // file is the sign that the compositor accepts clients, so weston-debug is started only once
    // it exists.
    explicit HeadlessWeston(const QString& runtime) : runtime_(runtime) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        compositor_.setProcessEnvironment(environment);
        compositor_.setProcessChannelMode(QProcess::MergedChannels);
        // --debug lets weston-debug read the protocol.
        compositor_.start("weston",
                          {"--backend=headless-backend.so", "--socket=" + socket, "--width=1280",
                           "--height=900", "--idle-time=0", "--debug", "--no-config"});
        if (!QTest::qWaitFor([&] { return QFile::exists(runtime + "/" + socket); }, 10000))
            return;
        environment.insert("WAYLAND_DISPLAY", socket);
        protocol_.setProcessEnvironment(environment);
        protocol_.start("weston-debug", {"proto"});
        up_ = protocol_.waitForStarted();
    }
    // The protocol reader goes first, while its compositor is still there. A process that has not
    // ended after five seconds is killed when its QProcess is destroyed.
    ~HeadlessWeston() {
        for (QProcess* process : {&protocol_, &compositor_}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }
    bool up() const { return up_; }
    // Reading empties the process's buffer, so the text is collected: the requests that mapped()
    // has to connect may arrive in different reads.
    QString output() { return log_ += QString::fromUtf8(protocol_.readAllStandardOutput()); }

    // Whether a client gave a toplevel with this application id a buffer and committed it.
    bool mapped(const QString& appId) {
        const QString text = output();
        // Follows the object numbers from the window back to its surface. If xdg_surface@20
        // creates xdg_toplevel@21 and 21 sets the application id, the line that created
        // xdg_surface@20 names the wl_surface, say 15, whose attach and commit count.
        static const QRegularExpression toplevels(
            R"(xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\))");
        for (const QRegularExpressionMatch& toplevel : toplevels.globalMatch(text)) {
            if (!text.contains(QStringLiteral("xdg_toplevel@%1.set_app_id(\"%2\")")
                                   .arg(toplevel.captured(2), appId)))
                continue;
            const QRegularExpression surfaceOf(
                QStringLiteral(R"(get_xdg_surface\(new id xdg_surface@%1, wl_surface@(\d+)\))")
                    .arg(toplevel.captured(1)));
            const QString surface = surfaceOf.match(text).captured(1);
            // A client first commits its surface without a buffer to be configured. Only an attach
            // of a real wl_buffer, with a commit after it, means that the window has content.
            const qsizetype attached = text.indexOf(QRegularExpression(
                QStringLiteral(R"(wl_surface@%1\.attach\(wl_buffer@)").arg(surface)));
            if (!surface.isEmpty() && attached >= 0 &&
                text.indexOf(QStringLiteral("wl_surface@%1.commit()").arg(surface), attached) >= 0)
                return true;
        }
        return false;
    }

    static inline const QString socket = QStringLiteral("wayland-tessil-test");

private:
    QString runtime_;
    QProcess compositor_;
    QProcess protocol_;
    QString log_;
    bool up_ = false;
};
} // namespace

class TestWayland : public QObject {
    Q_OBJECT
private slots:
    void startsNativelyUnderWayland() {
        for (const char* tool : {"weston", "weston-debug"})
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                     qPrintable(QStringLiteral("%1 is not installed (scripts/deps)").arg(tool)));
        QTemporaryDir home;
        QProcessEnvironment environment = inHome(home);
        // Wayland clients look for the socket by name in this directory, so compositor and
        // application have to use the same one.
        const QString runtime = environment.value("XDG_RUNTIME_DIR");
        QVERIFY(!runtime.isEmpty());
        HeadlessWeston weston(runtime);
        QVERIFY2(weston.up(), "weston did not start");

        HttpStub service;
        service.onJson("GET /status", R"({"mode": "SAFE", "console": "demo"})");
        environment.remove("DISPLAY"); // no way back to X11: Wayland or nothing
        environment.insert("WAYLAND_DISPLAY", HeadlessWeston::socket);
        environment.insert("QT_QPA_PLATFORM", "wayland");
        environment.insert("VQTESSIL_CONTROL_URL", service.url().toString());
        environment.insert("VQTESSIL_CONTROL_TOKEN", "wayland-test-token");
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(TESSIL_APP);
        QVERIFY(app.waitForStarted());
        // The results are stored and checked at the end. A QVERIFY here would leave the test
        // before the application was asked to quit and its output read.
        const bool mapped =
            QTest::qWaitFor([&] { return weston.mapped("com.velquor.tessil"); }, 30000);
        const bool polled =
            QTest::qWaitFor([&] { return !service.requestsTo("/status").isEmpty(); }, 30000);
        // Has to be read before terminate(), to tell a crash from the requested end.
        const bool running = app.state() == QProcess::Running;
        app.terminate();
        // The stub answers the quit on this loop, so the wait must not block it.
        const bool ended =
            QTest::qWaitFor([&] { return app.state() == QProcess::NotRunning; }, 10000);
        const QByteArray said = app.readAll();
        // The process state is checked first, since an application that ended early explains a
        // missing window or request. Its output serves as the failure message.
        QVERIFY2(running, said.constData());
        QVERIFY2(ended, said.constData());
        QVERIFY2(mapped, said.constData());
        QVERIFY2(polled, said.constData());
        QVERIFY2(!said.contains("xcb"), said.constData());
    }
};

// The window belongs to the child process, so the test itself needs no GUI application.
QTEST_GUILESS_MAIN(TestWayland)
#include "test_wayland.moc"
