#pragma once

#include <QJsonObject>
#include <QString>

class DemoState;
class Router;
class ServiceLog;

// Settings kept by the service (the operator's name, the reference microphone shared with Calvio)
// and the Durnel pairing code: GET and POST /settings, GET /pairing, POST /pairing/refresh.
class SettingsStore {
public:
    SettingsStore(DemoState& state, ServiceLog& log);
    void addRoutes(Router& router);

    QJsonObject settings() const; // "ref_mic_channel", "ref_mic_model", "cal_file_path", "operator"

private:
    QJsonObject save(const QJsonObject& body);
    QJsonObject pairing() const;

    DemoState& state_;
    ServiceLog& log_;
    QString pairingCode_;
};
