#pragma once

#include "base/clock.h"
#include "base/json_body.h"
#include "worker/models.h"
#include "worker/records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class HttpSession;

// The client of the service's control interface. Every endpoint is built here on one transport
// call, so that the wire format lives in one place and a test can stand in for the transport.
class WorkerClient {
public:
    // What a reply must hold: any document (a body that is not an object reads as an empty
    // one), or the status: exactly one JSON object of a few kilobytes, so that a body that
    // never ends fails the poll within a poll's time rather than the transport's.
    enum class Shape { document, status };
    static constexpr qint64 maxStatusBytes = 1024 * 1024;

    static constexpr milliseconds transportLimit{45'000};

    virtual ~WorkerClient() = default;

    // One exchange: GET sends no body; any other method is a POST whose missing body is "{}".
    // Yields the reply document, or raises TessilError, TessilRefused, TransportError or
    // TimeoutError. `limit` shortens the transport's own limit, never lengthens it.
    virtual QCoro::Task<QJsonObject> call(QByteArray method, QString path,
                                          std::optional<JsonBody> body = std::nullopt,
                                          std::optional<milliseconds> limit = std::nullopt,
                                          Shape shape = Shape::document) = 0;

    // Ends every call in flight at once, each failing as a TransportError.
    virtual void abortCalls() {}

    QCoro::Task<TessilStatus> status(std::optional<milliseconds> limit = std::nullopt);
    QCoro::Task<QJsonObject> discover(QStringList hints = {}, bool yamaha = false);
    QCoro::Task<QJsonObject> bootstrap(QString campusName, QString console, QJsonObject schedule);
    QCoro::Task<QJsonObject> chooseConsole(QString console);
    QCoro::Task<QJsonObject> getSchedule();
    QCoro::Task<QJsonObject> saveSchedule(QJsonObject schedule);
    QCoro::Task<QJsonObject> setHost(JsonBody members);
    QCoro::Task<QJsonObject> hardwareWake(bool ifNeeded = false);
    QCoro::Task<QJsonObject> powerRestart();
    QCoro::Task<QJsonObject> readiness();
    QCoro::Task<QJsonObject> dismissNotice(QString code);
    QCoro::Task<QJsonObject> arm();
    QCoro::Task<QJsonObject> disarm();
    QCoro::Task<QJsonObject> rateService(std::optional<int> rating);
    QCoro::Task<QJsonObject> acceptTerms(int version);
    QCoro::Task<QJsonObject> connectCode();
    QCoro::Task<QJsonObject> claimCode();
    QCoro::Task<SeatUsers> users();
    QCoro::Task<QJsonObject> setController(QString userId);
    QCoro::Task<QList<ChurchComputer>> computers();
    QCoro::Task<ConnectorInfo> connector();
    QCoro::Task<QList<AiConnection>> connections();
    QCoro::Task<AiConnection> mintConnection(QString name, bool apply);
    QCoro::Task<bool> revoke(QString id);
    QCoro::Task<QJsonObject> getSettings();
    QCoro::Task<QJsonObject> saveSettings(JsonBody members);
    QCoro::Task<QJsonObject> pairingStatus();
    QCoro::Task<QJsonObject> pairingRefresh();
    QCoro::Task<QJsonObject> audioDevices();
    QCoro::Task<QJsonObject> setAudioDevice(QString device, int channels,
                                            std::optional<QJsonObject> inputMap = std::nullopt);
    QCoro::Task<QJsonObject> audioLevels(QString device, int channels);
    QCoro::Task<QJsonObject> diagnostics(std::optional<milliseconds> limit = std::nullopt);
    QCoro::Task<QJsonObject> quit(std::optional<milliseconds> limit = std::nullopt);

    // What this app's user interface calls itself when it asks for Control Mode.
    static inline const QString armedBy = QStringLiteral("tessil-desktop");

private:
    QCoro::Task<QJsonObject> get(QString path) { return call("GET", std::move(path)); }
    QCoro::Task<QJsonObject> post(QString path, std::optional<JsonBody> body = std::nullopt) {
        return call("POST", std::move(path), std::move(body));
    }
};

// The control interface over HTTP on the loopback address.
class HttpWorkerClient : public WorkerClient {
public:
    HttpWorkerClient(QString baseUrl, QString token, Clock& clock = SystemClock::instance(),
                     milliseconds limit = transportLimit);

    QString baseUrl() const { return baseUrl_; }
    QString token() const { return token_; }

    QCoro::Task<QJsonObject> call(QByteArray method, QString path,
                                  std::optional<JsonBody> body = std::nullopt,
                                  std::optional<milliseconds> limit = std::nullopt,
                                  Shape shape = Shape::document) override;

    void abortCalls() override;

    // Reading rules for a reply: the document, or the error it stands for.
    static QJsonObject readReply(int status, const QString& text, Shape shape = Shape::document);

private:
    QString baseUrl_;
    QString token_;
    milliseconds limit_;
    std::shared_ptr<HttpSession> session_;
    // The last status as received and as read: the same text is not parsed again.
    std::optional<QString> lastStatusText_;
    QJsonObject lastStatus_;
};
