#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

// Xvfb on a display it picks itself, for as long as this lives; `name` is empty when it did
// not start.
struct VirtualScreen {
    QProcess server;
    QString name;
    VirtualScreen();
    ~VirtualScreen();
};

// A session bus of the test's own, so that no real desktop sees what a test does on it;
// `address()` is empty when it did not start.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    QString address() const { return address_; }
    // A connection of its own to the bus. Connections are named by the bus too: a name used
    // with an earlier bus would reuse that bus's connection.
    QDBusConnection connect(const QString& name);

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};
