#pragma once

#include "http_message.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

using std::chrono::milliseconds;

class ConsoleLink;
class DemoState;
class Router;
class ServiceLog;
class Setup;

// The audio inputs of this (pretend) Mac, the chosen one with its channel map, and simulated
// level readings: GET /audio/devices, POST /audio/device and POST /audio/levels.
class AudioInputs {
public:
    // `readingTime`, when given, is how long every level reading takes.
    AudioInputs(DemoState& state, const ConsoleLink& console, const Setup& setup, ServiceLog& log,
                std::optional<milliseconds> readingTime = std::nullopt);
    void addRoutes(Router& router);

    QJsonArray devices() const; // {"name", "channels"} of each input
    // The input the service listens to, or an empty text when it isn't on this Mac right now.
    QString listeningDevice() const;

private:
    QString defaultDevice() const; // the console's own USB card, empty when it has none
    QString chosenDevice() const;  // the saved choice, else the console's card
    int channelsOf(const QString& device) const; // 0 when the input isn't here
    QJsonObject devicesDocument() const;
    QJsonObject saveChoice(const QJsonObject& body);
    Answer levels(const QJsonObject& body) const;

    DemoState& state_;
    const ConsoleLink& console_;
    const Setup& setup_;
    ServiceLog& log_;
    std::optional<milliseconds> readingTime_;
};
