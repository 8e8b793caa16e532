#include "support/app_home.h"
#include "support/desktop_session.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The StatusNotifierWatcher a desktop with such a tray runs (Plasma, GNOME's AppIndicator
// extension, XFCE's plugin): items register with it and hosts read them from it.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return items_; }
    // Who registered, and the item's service or path as it said it.
    QList<std::pair<QString, QString>> registered;

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        registered << std::pair{message.service(), service};
        items_ << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    QStringList items_;
};

// One property of the item, read as a host reads it (Properties.Get on the item's path).
QVariant itemProperty(const QDBusConnection& bus, const QString& owner, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(owner, "/StatusNotifierItem",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments()[0].value<QDBusVariant>().variant();
}

// Reads an array of icon images, a(iiay); yields how many are whole ARGB images.
int readImages(const QDBusArgument& images) {
    int whole = 0;
    images.beginArray();
    while (!images.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        images.beginStructure();
        images >> width >> height >> pixels;
        images.endStructure();
        whole += width > 0 && pixels.size() == 4 * width * height;
    }
    images.endArray();
    return whole;
}

// The tooltip's title: the item's ToolTip is (icon name, icon images, title, text).
QString toolTip(const QDBusConnection& bus, const QString& owner) {
    const QDBusArgument tip = itemProperty(bus, owner, "ToolTip").value<QDBusArgument>();
    QString iconName;
    QString title;
    tip.beginStructure();
    tip >> iconName;
    readImages(tip);
    tip >> title;
    tip.endStructure();
    return title;
}

// How many icon images the item offers.
int iconImages(const QDBusConnection& bus, const QString& owner) {
    return readImages(itemProperty(bus, owner, "IconPixmap").value<QDBusArgument>());
}

// The labels of the menu's entries, in order, as com.canonical.dbusmenu's layout gives them.
QStringList labels(const QDBusArgument& layout) {
    QStringList found;
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const QDBusArgument item = child.variant().value<QDBusArgument>();
        int childId = 0;
        QVariantMap childProperties;
        item.beginStructure();
        item >> childId >> childProperties;
        item.endStructure();
        if (childProperties.value("type").toString() != "separator")
            found << childProperties.value("label").toString().remove('&');
    }
    layout.endArray();
    layout.endStructure();
    return found;
}
} // namespace

class TestStatusNotifier : public QObject {
    Q_OBJECT
private slots:
    void theTrayRegistersWithTheDesktopsWatcher() {
        for (const char* tool : {"Xvfb", "dbus-daemon"})
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                     qPrintable(QStringLiteral("%1 is not installed (scripts/deps)").arg(tool)));
        VirtualScreen display;
        QVERIFY2(!display.name.isEmpty(), "Xvfb did not start");
        PrivateBus bus;
        QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
        QDBusConnection desktop = bus.connect("desktop");
        Watcher watcher;
        QVERIFY(desktop.registerObject("/StatusNotifierWatcher", &watcher,
                                       QDBusConnection::ExportAllSlots |
                                           QDBusConnection::ExportAllProperties));
        QVERIFY(desktop.registerService("org.kde.StatusNotifierWatcher"));

        QTemporaryDir home;
        QProcessEnvironment environment = inHome(home);
        QVERIFY(environment.contains("XDG_RUNTIME_DIR"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        environment.insert("DISPLAY", display.name);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("VQTESSIL_WORKER_CMD", DEMO_SERVICE);
        environment.insert("TESSIL_DEMO_SET_UP", "1"); // set up, so that the tray shows
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(TESSIL_APP);
        QVERIFY(app.waitForStarted());
        const bool registered =
            QTest::qWaitFor([&] { return !watcher.registered.isEmpty(); }, 30000);
        const auto finish = qScopeGuard([&] {
            app.terminate();
            app.waitForFinished(10000);
        });
        QVERIFY2(registered, app.readAll().constData());

        // Qt names the item by its service; the object sits at the usual path.
        const QString owner = watcher.registered[0].first;
        QCOMPARE(itemProperty(desktop, owner, "Status").toString(), QString("Active"));
        QCOMPARE(itemProperty(desktop, owner, "Category").toString(), QString("ApplicationStatus"));
        QVERIFY(!itemProperty(desktop, owner, "Title").toString().isEmpty());
        QVERIFY2(toolTip(desktop, owner).startsWith("Tessil"), qPrintable(toolTip(desktop, owner)));
        // The icon travels as pixels: Tessil's mark, drawn ahead.
        QVERIFY(iconImages(desktop, owner) > 0);

        // The menu, read as a host reads it.
        const auto menuPath = itemProperty(desktop, owner, "Menu").value<QDBusObjectPath>();
        QVERIFY(!menuPath.path().isEmpty());
        QStringList menu;
        QVERIFY(QTest::qWaitFor(
            [&] {
                QDBusMessage get = QDBusMessage::createMethodCall(
                    owner, menuPath.path(), "com.canonical.dbusmenu", "GetLayout");
                get << 0 << -1 << QStringList{"label", "type", "enabled"};
                const QDBusMessage reply = desktop.call(get);
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
                    return false;
                menu = labels(reply.arguments()[1].value<QDBusArgument>());
                return menu.contains("Quit Tessil");
            },
            30000));
        QVERIFY2(menu.contains("Open Tessil"), qPrintable(menu.join(" | ")));
        QVERIFY2(menu.contains("Switch to Control Mode…"), qPrintable(menu.join(" | ")));
    }
};

QTEST_GUILESS_MAIN(TestStatusNotifier)
#include "test_status_notifier.moc"
