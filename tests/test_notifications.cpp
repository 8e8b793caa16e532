/*
 * Sends desktop notices to a small notification server on a private bus and checks what arrives.
 * One test follows the replacement ids and the escaping of markup. The other runs with no server
 * and checks that a single failure is logged, even if the notifier is destroyed while a call is
 * still open. Answers arrive through the event loop, so the tests wait for a count to be reached
 * before they look at the contents.
 */
#include "platform/desktop_notifier.h"
#include "support/desktop_session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

namespace {
// A notification server of the test's own, on a private bus: it keeps what it was sent.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString app;
        uint replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Notice> seen;
    // Markup is offered by default. The plain-text row takes it away before the notifier is
    // created.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        // The notice is stored before the id is made, so a new id is at least 1 and cannot be
        // mistaken for the 0 that means nothing is replaced. In the first test the answers are 1,
        // 1, 1 and 4.
        seen << Notice{app, replaces, icon, summary, body, hints};
        return replaces ? replaces : uint(seen.size());
    }
};

// Waits for the answer to a call sent now: the bus answers a connection's calls in turn, so every
// call sent on it before has been answered too.
void awaitEarlierAnswers(const QDBusConnection& bus) {
    QDBusPendingCallWatcher marker(bus.asyncCall(QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "GetCapabilities")));
    // An error answer finishes the call as well, so this also works on a bus where no server
    // exists.
    QSignalSpy answered(&marker, &QDBusPendingCallWatcher::finished);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
}

} // namespace

class TestNotifications : public QObject {
    Q_OBJECT
private slots:
    void noticesReachTheServerAsTheDesktopExpects_data() {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::newRow("server reads markup") << true << "Back to Safe Mode &lt;now&gt;";
        QTest::newRow("plain-text server") << false << "Back to Safe Mode <now>";
    }
    void noticesReachTheServerAsTheDesktopExpects() {
        QFETCH(bool, markup);
        QFETCH(QString, body);
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        QDBusConnection serverSide = bus.connect(QStringLiteral("server"));
        NotificationServer server;
        if (!markup)
            server.capabilities = {QStringLiteral("body")};
        // The object is registered before the name, so whoever finds the name also finds something
        // that answers.
        QVERIFY(serverSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(serverSide.registerService(QStringLiteral("org.freedesktop.Notifications")));

        // Declared before the notifier because the notifier's callback writes into it by
        // reference.
        QStringList log;
        FreedesktopNotifier notifier(bus.connect(QStringLiteral("app")),
                                     [&](const QString& line) { log << line; });
        notifier.show("Tessil", "Back to Safe Mode <now>");
        // The same news again, before the server has named the first notice: it replaces it.
        notifier.show("Tessil", "Back to Safe Mode <now>");
        QTRY_COMPARE_WITH_TIMEOUT(server.seen.size(), 2, 20000);
        // The id 1 is the answer to the first notice, so the second must have been sent with that
        // id although it was asked for earlier.
        QCOMPARE(server.seen[1].replaces, 1u);
        const NotificationServer::Notice first = server.seen[0];
        QCOMPARE(first.app, QString("Tessil"));
        QCOMPARE(first.icon, QString("com.velquor.tessil"));
        QCOMPARE(first.summary, QString("Tessil"));
        QCOMPARE(first.body, body);
        QCOMPARE(first.replaces, 0u);
        QCOMPARE(first.hints.value("desktop-entry").toString(), QString("com.velquor.tessil"));

        // Once named, the same news again replaces it too; other news stands beside it.
        notifier.show("Tessil", "Back to Safe Mode <now>");
        QTRY_COMPARE_WITH_TIMEOUT(server.seen.size(), 3, 20000);
        QCOMPARE(server.seen[2].replaces, 1u);
        notifier.show("Tessil", "Tessil's service stopped");
        QTRY_COMPARE_WITH_TIMEOUT(server.seen.size(), 4, 20000);
        QCOMPARE(server.seen[3].replaces, 0u);
        QVERIFY(log.isEmpty());
    }

    void aMissingServerIsLoggedOnceAndNeverThrown() {
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        QStringList log;
        const QDBusConnection alone = bus.connect(QStringLiteral("alone"));
        {
            // The inner scope destroys the notifier while its third call may still be unanswered.
            // The log lives outside it, so a late line would still be counted.
            FreedesktopNotifier notifier(alone, [&](const QString& line) { log << line; });
            notifier.show("Tessil", "one");
            QTRY_COMPARE_WITH_TIMEOUT(log.size(), 1, 20000);
            QVERIFY2(log[0].startsWith("desktop notice: the notification server did not answer"),
                     qPrintable(log[0]));
            notifier.show("Tessil", "two");
            // Waits until the second notice has had its answer. Counting straight away would pass
            // before a second failure could be logged.
            awaitEarlierAnswers(alone);
            QCOMPARE(log.size(), 1);
            notifier.show("Tessil", "three"); // still under way when the notifier goes
        }
        awaitEarlierAnswers(alone);
        QCOMPARE(log.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNotifications)
#include "test_notifications.moc"
