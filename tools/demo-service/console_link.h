#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

class Clock;
class ConsoleCatalog;
class DemoState;
class Router;
class ServiceLog;
struct KnownConsole;

// The console the service is connected to, and POST /console to choose another. A console of the
// made-up network connects after a short while; an address nobody answers at keeps reconnecting.
class ConsoleLink {
public:
    ConsoleLink(DemoState& state, const ConsoleCatalog& catalog, Clock& clock, ServiceLog& log);
    void addRoutes(Router& router);

    void choose(const QString& kind); // throws BadRequest for a kind that names no console
    QString kind() const;             // "sim" until another is chosen
    const KnownConsole* known() const;
    bool isDemoBoard() const;
    QString state() const; // "ready", "connecting" or "reconnecting"
    QJsonObject console() const;

private:
    DemoState& state_;
    const ConsoleCatalog& catalog_;
    Clock& clock_;
    ServiceLog& log_;
    QDateTime connectingUntil_;
};
