#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

using std::chrono::milliseconds;

class Router;
class ServiceLog;

// A console of the made-up network, or one of the two demo boards.
struct KnownConsole {
    QString kind; // "sim", "sim-yamaha", or "ip:" and the address
    QString ip;
    QString name;
    QString model;
    QString firmware;
    QString family;
    QString usbCard; // the console's own USB audio card as this Mac would see it
    int usbChannels = 0;
    bool usbPresent = false;
    bool yamahaScanOnly = false; // answers only a scan for Yamaha consoles

    QJsonObject toJson() const; // "console", "ip", "name", "model", "firmware", "family"
};

// The consoles this stand-in pretends to know, and POST /discover over them. Discovery is
// simulated: it waits a little and answers from the list, without any network traffic.
class ConsoleCatalog {
public:
    ConsoleCatalog(ServiceLog& log, std::optional<milliseconds> scanTime);
    void addRoutes(Router& router);

    const KnownConsole* find(const QString& kind) const;
    QList<QJsonObject> boardChoices() const; // {"console", "label"}: the demo board and the network

private:
    ServiceLog& log_;
    std::optional<milliseconds> scanTime_;
    QList<KnownConsole> consoles_;
};
