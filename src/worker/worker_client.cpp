/*
 * Turns calls on the service's control interface into JSON requests and its replies into
 * documents, typed records or errors. The endpoint methods only pick a path and body, and all of
 * them end in the virtual `call`, directly or through the `get` and `post` helpers. The HTTP
 * version of `call` sends the request over one shared session, then hands status and text to
 * `readReply`, which decides between a document and an exception. Status replies take a side path:
 * a smaller size cap, a stricter shape and a cache of the last text and its parsed object, which
 * successive polls share.
 */
#include "worker/worker_client.h"

#include "base/json_read.h"
#include "net/http_exchange.h"
#include "worker/errors.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Turns an object into the ordered member list that requests are encoded from. QJsonObject
// iterates by sorted key, so the members go out in key order, not in the order they were inserted.
JsonBody bodyOf(const QJsonObject& object) {
    JsonBody body;
    for (auto it = object.begin(); it != object.end(); ++it)
        body.append({it.key(), it.value()});
    return body;
}

} // namespace

// `Shape::status` is what selects the smaller size cap, the must-be-an-object rule and the cache
// in the HTTP `call`.
QCoro::Task<TessilStatus> WorkerClient::status(std::optional<milliseconds> limit) {
    co_return TessilStatus(co_await call("GET", "/status", std::nullopt, limit, Shape::status));
}

QCoro::Task<QJsonObject> WorkerClient::discover(QStringList hints, bool yamaha) {
    JsonBody body{{"timeout_s", 3.0}, {"hints", QJsonArray::fromStringList(hints)}};
    // The member is left out when false, so the service sees either true or no key.
    if (yamaha)
        body.append({"yamaha", true});
    return post("/discover", body);
}

QCoro::Task<QJsonObject> WorkerClient::bootstrap(QString campusName, QString console,
                                                 QJsonObject schedule) {
    // The device name is derived from the campus: "North" registers as "North console".
    return post("/bootstrap", JsonBody{{"campus_name", campusName},
                                       {"console", console},
                                       {"device_name", campusName + " console"},
                                       {"connection_name", "My AI"},
                                       {"apply", false},
                                       {"accept_terms", true},
                                       {"schedule", schedule}});
}

QCoro::Task<QJsonObject> WorkerClient::chooseConsole(QString console) {
    return post("/console", JsonBody{{"console", console}});
}

QCoro::Task<QJsonObject> WorkerClient::getSchedule() {
    return get("/schedule");
}

QCoro::Task<QJsonObject> WorkerClient::saveSchedule(QJsonObject schedule) {
    return post("/schedule", bodyOf(schedule));
}

QCoro::Task<QJsonObject> WorkerClient::setHost(JsonBody members) {
    return post("/host", members);
}

QCoro::Task<QJsonObject> WorkerClient::hardwareWake(bool ifNeeded) {
    return post("/wake/hardware", JsonBody{{"if_needed", ifNeeded}});
}

QCoro::Task<QJsonObject> WorkerClient::powerRestart() {
    return post("/power/restart", JsonBody{});
}

QCoro::Task<QJsonObject> WorkerClient::readiness() {
    return post("/readiness");
}

QCoro::Task<QJsonObject> WorkerClient::dismissNotice(QString code) {
    return post("/notices/dismiss", JsonBody{{"code", code}});
}

QCoro::Task<QJsonObject> WorkerClient::arm() {
    return post("/arm", JsonBody{{"by", armedBy}});
}

QCoro::Task<QJsonObject> WorkerClient::disarm() {
    return post("/disarm");
}

// No rating is sent as an explicit null, so the key is present either way: {"rating": 4} or
// {"rating": null}.
QCoro::Task<QJsonObject> WorkerClient::rateService(std::optional<int> rating) {
    return post("/rating", JsonBody{{"rating", rating ? QJsonValue(*rating) : QJsonValue()}});
}

QCoro::Task<QJsonObject> WorkerClient::acceptTerms(int version) {
    return post("/terms/accept", JsonBody{{"version", version}});
}

QCoro::Task<QJsonObject> WorkerClient::connectCode() {
    return post("/connect/code");
}

QCoro::Task<QJsonObject> WorkerClient::claimCode() {
    return post("/seat/claim_code");
}

QCoro::Task<SeatUsers> WorkerClient::users() {
    co_return SeatUsers(co_await get("/users"));
}

QCoro::Task<QJsonObject> WorkerClient::setController(QString userId) {
    return post("/users/controller", JsonBody{{"user_id", userId}});
}

QCoro::Task<QList<ChurchComputer>> WorkerClient::computers() {
    co_return recordsIn<ChurchComputer>(co_await get("/computers"), "computers");
}

QCoro::Task<ConnectorInfo> WorkerClient::connector() {
    co_return ConnectorInfo(co_await get("/connector"));
}

QCoro::Task<QList<AiConnection>> WorkerClient::connections() {
    co_return recordsIn<AiConnection>(co_await get("/connections"), "connections");
}

QCoro::Task<AiConnection> WorkerClient::mintConnection(QString name, bool apply) {
    // Bodies are built before the wait: GCC 12 cannot keep string literals in a coroutine frame.
    const JsonBody body{{QStringLiteral("name"), name}, {QStringLiteral("apply"), apply}};
    const QJsonObject reply = co_await post("/connections", body);
    const auto connection = jsonObject(reply, "connection");
    // `call` yields only the document, so the real status is not known here; 200 marks a reply
    // that succeeded but lacked the `connection` object.
    if (!connection)
        throw TessilError("worker sent an unreadable reply", 200);
    co_return AiConnection(*connection);
}

// A failed exchange raises, so false means the service answered with success but did not report
// the connection as revoked.
QCoro::Task<bool> WorkerClient::revoke(QString id) {
    const JsonBody body{{QStringLiteral("id"), id}};
    co_return isTrue(co_await post("/connections/revoke", body), "revoked");
}

QCoro::Task<QJsonObject> WorkerClient::getSettings() {
    return get("/settings");
}

QCoro::Task<QJsonObject> WorkerClient::saveSettings(JsonBody members) {
    return post("/settings", members);
}

QCoro::Task<QJsonObject> WorkerClient::pairingStatus() {
    return get("/pairing");
}

QCoro::Task<QJsonObject> WorkerClient::pairingRefresh() {
    return post("/pairing/refresh");
}

QCoro::Task<QJsonObject> WorkerClient::audioDevices() {
    return get("/audio/devices");
}

QCoro::Task<QJsonObject> WorkerClient::setAudioDevice(QString device, int channels,
                                                      std::optional<QJsonObject> inputMap) {
    JsonBody body{{"device", device}, {"channels", channels}};
    // Without a map the key is absent rather than null, unlike the rating above.
    if (inputMap)
        body.append({"input_map", *inputMap});
    return post("/audio/device", body);
}

QCoro::Task<QJsonObject> WorkerClient::audioLevels(QString device, int channels) {
    return post("/audio/levels",
                JsonBody{{"device", device}, {"channels", channels}, {"seconds", 3.0}});
}

// Goes to `call` directly because the `get` helper has no way to pass a limit.
QCoro::Task<QJsonObject> WorkerClient::diagnostics(std::optional<milliseconds> limit) {
    return call("GET", "/diagnostics", std::nullopt, limit);
}

QCoro::Task<QJsonObject> WorkerClient::quit(std::optional<milliseconds> limit) {
    return call("POST", "/quit", std::nullopt, limit);
}

HttpWorkerClient::HttpWorkerClient(QString baseUrl, QString token, Clock& clock, milliseconds limit)
    : baseUrl_(std::move(baseUrl)), token_(std::move(token)), limit_(limit),
      session_(std::make_shared<HttpSession>(clock)) {}

QCoro::Task<QJsonObject> HttpWorkerClient::call(QByteArray method, QString path,
                                                std::optional<JsonBody> body,
                                                std::optional<milliseconds> limit, Shape shape) {
    QNetworkRequest request(QUrl(baseUrl_ + path));
    request.setRawHeader("X-Tessil-Token", token_.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    // The comparison is exact: anything but "GET" is sent as POST. A body given with GET is
    // dropped.
    const bool isGet = method == "GET";
    const QByteArray payload = isGet ? QByteArray() : encodeBody(body.value_or(JsonBody{}));
    // The shorter limit wins: with 45 s configured, a request for 2 s gets 2 s, one for 60 s gets
    // 45 s, and none gets 45 s. For a status the client must still exist when the reply comes, as
    // its cache is used after the wait.
    const HttpReply reply =
        co_await httpExchange(session_, request, isGet ? "GET" : "POST", payload,
                              std::min(limit.value_or(limit_), limit_),
                              shape == Shape::status ? maxStatusBytes : maxReplyBytes);
    if (shape != Shape::status)
        co_return readReply(reply.status, reply.text, shape);
    // The status is checked as well as the text, so a failure repeating the cached text still
    // raises. Before the first status the optional is empty and equals no text, so that reply is
    // parsed.
    if (reply.status != 200 || reply.text != lastStatusText_) {
        // Parsed before the text is stored: if this throws, the old text and object stay a
        // matching pair.
        lastStatus_ = readReply(reply.status, reply.text, shape);
        lastStatusText_ = reply.text;
    }
    co_return QJsonObject(lastStatus_); // a copy: GCC 12 moves members named in co_return
}

void HttpWorkerClient::abortCalls() {
    session_->abortExchanges();
}

namespace {
// A lone number, string, true, false or null: valid JSON that QJsonDocument will not take
// at the top level.
bool isJsonScalar(const QString& text) {
    QJsonParseError error;
    // Wrapping makes a scalar parseable: 42 becomes [42], one element. The size check turns away
    // blank text, which gives [], and "1,2", which gives two elements.
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + text.toUtf8() + ']', &error);
    return error.error == QJsonParseError::NoError && wrapped.array().size() == 1;
}
} // namespace

QJsonObject HttpWorkerClient::readReply(int status, const QString& text, Shape shape) {
    // A redirect is not an answer from the service: its body may look like one.
    const bool success = status < 300;
    const auto unreadable = [status] {
        return TessilError(QStringLiteral("worker sent an unreadable reply"), status);
    };
    // Stays empty for an empty body, an array or a scalar; `isObject` tells those apart from a
    // real {}.
    QJsonObject document;
    bool isObject = false;
    if (!text.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8(), &error);
        // A failure with an unparsable body, such as an HTML page with status 502, still gets a
        // message: "worker error 502".
        if (error.error != QJsonParseError::NoError && !isJsonScalar(text)) {
            if (success)
                throw unreadable();
            document["error"] = QStringLiteral("worker error %1").arg(status);
        } else if (parsed.isObject()) {
            document = parsed.object();
            isObject = true;
        }
    }
    // Tested before the general failure so that callers can catch a refusal by type. A 403 without
    // `refused` falls through to the TessilError below.
    if (status == 403 && isTrue(document, "refused"))
        throw TessilRefused(asText(document, "reason", "refused"));
    if (success) {
        // An array with status 200 therefore fails a status poll but reads as {} for other calls.
        if (shape == Shape::status && !isObject)
            throw unreadable();
        return document;
    }
    // `error` wins over `reason`, and the fixed text comes last: 409 with only {"reason": "busy"}
    // raises "busy" with status 409.
    throw TessilError(asText(document, "error", asText(document, "reason", "worker error")),
                      status);
}
