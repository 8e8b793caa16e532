#include "worker/records.h"

#include "net/json_read.h"

#include <QRegularExpression>
#include <array>
#include <utility>

QString friendlyAiName(const QString& text) {
    // Searched in order: the longer keys come before the ones they contain.
    static const std::array<std::pair<QLatin1String, QLatin1String>, 16> names = {{
        {QLatin1String("claude code"), QLatin1String("Claude Code")},
        {QLatin1String("claude-code"), QLatin1String("Claude Code")},
        {QLatin1String("claude"), QLatin1String("Claude")},
        {QLatin1String("anthropic"), QLatin1String("Claude")},
        {QLatin1String("chatgpt"), QLatin1String("ChatGPT")},
        {QLatin1String("openai"), QLatin1String("ChatGPT")},
        {QLatin1String("grok"), QLatin1String("Grok")},
        {QLatin1String("xai"), QLatin1String("Grok")},
        {QLatin1String("cursor"), QLatin1String("Cursor")},
        {QLatin1String("copilot"), QLatin1String("Copilot")},
        {QLatin1String("vscode"), QLatin1String("VS Code")},
        {QLatin1String("visual studio code"), QLatin1String("VS Code")},
        {QLatin1String("gemini"), QLatin1String("Gemini")},
        {QLatin1String("perplexity"), QLatin1String("Perplexity")},
        {QLatin1String("windsurf"), QLatin1String("Windsurf")},
        {QLatin1String("mistral"), QLatin1String("Le Chat")},
    }};
    const QString trimmed = text.trimmed();
    const QString lowered = trimmed.toLower();
    for (const auto& [key, name] : names)
        if (lowered.contains(key))
            return name;
    return trimmed;
}

QString ConnectionIdentity::id() const {
    return asText(json(), QStringLiteral("id"));
}

QString ConnectionIdentity::name() const {
    return jsonText(json(), QStringLiteral("name"), QStringLiteral("AI"));
}

std::optional<QString> ConnectionIdentity::clientName() const {
    const QString name = jsonText(json(), QStringLiteral("client_name")).trimmed();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

QString ConnectionIdentity::displayName() const {
    const std::optional<QString> client = clientName();
    return client ? friendlyAiName(*client) : name();
}

bool ConnectionIdentity::apply() const {
    return isTrue(json().value(QStringLiteral("scopes")).toObject(), QStringLiteral("apply"));
}

bool ConnectionIdentity::revoked() const {
    const QJsonValue revokedAt = json().value(QStringLiteral("revoked_at"));
    return !revokedAt.isUndefined() && !revokedAt.isNull();
}

bool ConnectionIdentity::stale(const QDateTime& now) const {
    const std::optional<QDateTime> created = createdAt();
    return neverUsed() && created && created->msecsTo(now) > staleAfterS * 1000;
}

std::optional<QDateTime> ConnectionIdentity::timeMember(const QJsonObject& json,
                                                        const QString& key) {
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    // Services write a space for the "T" and up to microseconds; Qt reads milliseconds.
    static const QRegularExpression lenient(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\d)[T ](\d\d:\d\d(?::\d\d)?)(?:[.,](\d{1,3})\d*)?(.*)$)"));
    const QRegularExpressionMatch match = lenient.match(value.toString().trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString text = match.captured(1) + QLatin1Char('T') + match.captured(2);
    if (match.hasCaptured(3))
        text += QLatin1Char('.') + match.captured(3);
    text += match.captured(4);
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? std::optional(time.toLocalTime()) : std::nullopt;
}

std::optional<QDateTime> ConnectionIdentity::createdAt() const {
    return timeMember(json(), QStringLiteral("created_at"));
}

std::optional<QDateTime> ConnectionIdentity::firstConnectedAt() const {
    return timeMember(json(), QStringLiteral("first_connected_at"));
}

std::optional<QDateTime> ConnectionIdentity::lastActiveAt() const {
    const std::optional<QDateTime> used = timeMember(json(), QStringLiteral("last_used_at"));
    const std::optional<QDateTime> initialized =
        timeMember(json(), QStringLiteral("last_initialize_at"));
    if (used && initialized)
        return std::max(*used, *initialized);
    return used ? used : initialized;
}

QString AiConnection::settingsUiUrl() const {
    return jsonText(json(), QStringLiteral("settings_ui_url"));
}

QString ConnectorInfo::connectorUrl() const {
    return jsonText(json(), QStringLiteral("connector_url"));
}

std::optional<bool> ConnectorInfo::connectorAlive() const {
    const QJsonValue alive = json().value(QStringLiteral("connector_alive"));
    return alive.isBool() ? std::optional(alive.toBool()) : std::nullopt;
}

QString ConnectorInfo::cloudMcpUrl() const {
    return jsonText(json(), QStringLiteral("cloud_mcp_url"));
}

QString ConnectorInfo::localMcpUrl() const {
    return jsonText(json(), QStringLiteral("local_mcp_url"));
}
