/*
 * Keeps the list of AI connections in the shared state and answers the routes that list, make and
 * revoke them, along with two that hand out short codes. A revoked connection stays in the list
 * with a "revoked_at" time. One connection at a time is remembered by id as the connector; making
 * a new one replaces it only if it is no longer alive. Time comes from the injected clock, so
 * stamps follow whatever clock the service runs on.
 */
#include "connections.h"

#include "base/clock.h"
#include "demo_state.h"
#include "http_message.h"
#include "random_hex.h"
#include "request_fields.h"
#include "router.h"
#include "service_log.h"

namespace {
const QString connectorBase = QStringLiteral("https://mcp.tessil.example");
const QString accountBase = QStringLiteral("https://account.tessil.example");
constexpr int connectCodeS = 540;
constexpr int claimCodeS = 600;

// A connection as listed: everything but its link.
QJsonObject listed(QJsonObject record) {
    record.remove("url");
    record.remove("settings_ui_url");
    return record;
}
} // namespace

Connections::Connections(DemoState& state, Clock& clock, ServiceLog& log)
    : state_(state), clock_(clock), log_(log) {}

void Connections::addRoutes(Router& router) {
    router.get("/connections", [this](const QJsonObject&) {
        QJsonArray list;
        for (const QJsonValue& record : records())
            list.append(listed(record.toObject()));
        return QJsonObject{{"connections", list}};
    });
    router.post("/connections", [this](const QJsonObject& body) {
        // A missing name and one made only of spaces both end up empty here and get the default
        // name.
        const QString name = optionalText(body, "name").value_or(QString()).trimmed();
        const bool apply = optionalBool(body, "apply").value_or(false);
        // This reply carries the whole record with its link, which the listing above leaves out.
        return QJsonObject{{"connection", mint(name.isEmpty() ? "My AI" : name, apply)}};
    });
    router.post("/connections/revoke",
                [this](const QJsonObject& body) { return revoke(requiredText(body, "id")); });
    router.get("/connector", [this](const QJsonObject&) { return connector(); });
    // The code is made afresh for each request and not written to the state, so this handler and
    // the next need nothing from the object.
    router.post("/connect/code", [](const QJsonObject&) {
        const QString code = QString::fromLatin1(randomHex(5)).toUpper();
        return QJsonObject{{"connect_url", accountBase + "/connect?c=" + code},
                           {"expires_in_s", connectCodeS}};
    });
    router.post("/seat/claim_code", [](const QJsonObject&) {
        return QJsonObject{{"claim_code", "vqc_" + QString::fromLatin1(randomHex(12))},
                           {"expires_in_s", claimCodeS}};
    });
}

// Returns a copy: a change to it counts only once the caller writes the array back with
// state_.set().
QJsonArray Connections::records() const {
    return state_.value("connections").toArray();
}

QJsonObject Connections::mint(const QString& name, bool apply) {
    const QString id = "c_" + QString::fromLatin1(randomHex(4));
    const QString link = connectorBase + "/c/" + QString::fromLatin1(randomHex(16));
    const QJsonObject record{{"id", id},
                             {"name", name},
                             {"apply", apply},
                             {"scopes", QJsonObject{{"read", true}, {"apply", apply}}},
                             {"created_at", clock_.now().toUTC().toString(Qt::ISODate)},
                             {"url", link},
                             {"settings_ui_url", link}};
    QJsonArray all = records();
    all.append(record);
    state_.set("connections", all);
    // "connector_alive" is absent when no record matches the remembered id and false when that one
    // is revoked; both let the new connection take over. So with A as connector, making B changes
    // nothing; after A is revoked, B is not promoted, but a later C becomes the connector.
    if (connector().value("connector_alive") != QJsonValue(true))
        state_.set("connector_id", id);
    log_.write(QStringLiteral("connection %1 made for \"%2\"%3")
                   .arg(id, name, apply ? " (may change things in Control Mode)" : ""));
    return record;
}

// Revoking twice is harmless: the second call keeps the first "revoked_at", writes no log line and
// gives the same reply. An unknown id throws with status 404.
QJsonObject Connections::revoke(const QString& id) {
    QJsonArray all = records();
    for (qsizetype i = 0; i < all.size(); ++i) {
        QJsonObject record = all[i].toObject();
        if (record.value("id").toString() != id)
            continue;
        if (!record.contains("revoked_at")) {
            record.insert("revoked_at", clock_.now().toUTC().toString(Qt::ISODate));
            // The record is a copy of the array element, so it has to be put back before the array
            // is stored.
            all[i] = record;
            state_.set("connections", all);
            log_.write(QStringLiteral("connection %1 revoked").arg(id));
        }
        return {{"revoked", true}, {"id", id}};
    }
    throw BadRequest(QStringLiteral("no connection with id %1").arg(id), 404);
}

// Without a matching record the document holds only "cloud_mcp_url". A revoked connector is still
// reported with its link, but with "connector_alive" false.
QJsonObject Connections::connector() const {
    QJsonObject document{{"cloud_mcp_url", connectorBase + "/mcp"}};
    const QString connectorId = state_.value("connector_id").toString();
    for (const QJsonValue& value : records()) {
        const QJsonObject record = value.toObject();
        if (record.value("id").toString() != connectorId)
            continue;
        document.insert("connector_url", record.value("settings_ui_url"));
        document.insert("connector_alive", !record.contains("revoked_at"));
    }
    return document;
}
