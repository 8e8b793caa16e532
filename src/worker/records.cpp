/*
 * Gives typed access to the JSON records of AI connections, people and computers, mostly with a
 * default or none for a missing member. Connection times run through timeMember() into
 * serviceTime(), which rewrites them into a form Qt parses and returns local time; neverUsed() and
 * stale() build on the results. Times of people and computers are passed on as the text that was
 * sent.
 */
#include "worker/records.h"

#include "base/json_read.h"

#include <QRegularExpression>
#include <array>
#include <utility>

// Looks for each key anywhere in the lower-cased text and takes the first hit, so
// "claude-code/1.0" gives "Claude Code"; with "claude" ahead of it in the table it would give
// "Claude". The array size has to match the number of entries, because a spare slot would hold an
// empty key, which every text contains.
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

// What the client reported goes before the name the person gave, and only the reported one is
// mapped to a familiar name.
QString ConnectionIdentity::displayName() const {
    const std::optional<QString> client = clientName();
    return client ? friendlyAiName(*client) : name();
}

bool ConnectionIdentity::apply() const {
    return isTrue(json().value(QStringLiteral("scopes")).toObject(), QStringLiteral("apply"));
}

// The value is not parsed: anything but null or absence counts as revoked, even a time that cannot
// be read.
bool ConnectionIdentity::revoked() const {
    const QJsonValue revokedAt = json().value(QStringLiteral("revoked_at"));
    return !revokedAt.isUndefined() && !revokedAt.isNull();
}

// Age is compared in milliseconds, so the limit is 1,209,600 s times 1000. A link exactly 14 days
// old is not yet stale, and one whose creation time is missing or unreadable never is.
bool ConnectionIdentity::stale(const QDateTime& now) const {
    const std::optional<QDateTime> created = createdAt();
    return neverUsed() && created && created->msecsTo(now) > staleAfterS * 1000;
}

std::optional<QDateTime> ConnectionIdentity::timeMember(const QJsonObject& json,
                                                        const QString& key) {
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    return serviceTime(value.toString());
}

// Takes the text apart and rebuilds it: a time part "09:30:15,123456Z" becomes "09:30:15.123Z",
// the digits past the third being cut off, not rounded. Whatever follows the fraction, such as an
// offset, is passed on unchanged for Qt to judge.
std::optional<QDateTime> serviceTime(const QString& text) {
    // Services write a space for the "T" and up to microseconds; Qt reads milliseconds.
    static const QRegularExpression lenient(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\d)[T ](\d\d:\d\d(?::\d\d)?)(?:[.,](\d{1,3})\d*)?(.*)$)"));
    const QRegularExpressionMatch match = lenient.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString iso = match.captured(1) + QLatin1Char('T') + match.captured(2);
    if (match.hasCaptured(3))
        iso += QLatin1Char('.') + match.captured(3);
    iso += match.captured(4);
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // The pattern checks only the shape, so a month 13 gets this far and is turned away here. A
    // text without an offset has been read by Qt as local time already.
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
    // Both are points in time, so the later one is right even if they were written with different
    // offsets.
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
    // Only a real true or false is an answer; callers must keep none apart from false.
    return alive.isBool() ? std::optional(alive.toBool()) : std::nullopt;
}

QString ConnectorInfo::cloudMcpUrl() const {
    return jsonText(json(), QStringLiteral("cloud_mcp_url"));
}

QString ConnectorInfo::localMcpUrl() const {
    return jsonText(json(), QStringLiteral("local_mcp_url"));
}

QString SeatUser::userId() const {
    return jsonText(json(), QStringLiteral("user_id"));
}

QString SeatUser::name() const {
    return jsonText(json(), QStringLiteral("name"), QStringLiteral("Someone"));
}

std::optional<QString> SeatUser::email() const {
    return stringMember(json(), QStringLiteral("email"));
}

QString SeatUser::role() const {
    return jsonText(json(), QStringLiteral("role"), QStringLiteral("member"));
}

bool SeatUser::aiConnected() const {
    return isTrue(json(), QStringLiteral("ai_connected"));
}

std::optional<QString> SeatUser::lastUsedAt() const {
    return stringMember(json(), QStringLiteral("last_used_at"));
}

bool SeatUser::controller() const {
    return isTrue(json(), QStringLiteral("controller"));
}

bool SeatUser::canControl() const {
    return isTrue(json(), QStringLiteral("can_control"));
}

QList<SeatUser> SeatUsers::users() const {
    return recordsIn<SeatUser>(json(), QStringLiteral("users"));
}

// The fallback is plain concatenation, so accountOrigin has to come without a trailing slash.
QString SeatUsers::manageUrl(const QString& accountOrigin) const {
    return jsonText(json(), QStringLiteral("manage_url"),
                    accountOrigin + QStringLiteral("/account/people"));
}

namespace {
// Trims before testing, so a name made only of spaces takes the fallback as well.
QString textOrIfBlank(const QJsonObject& json, const QString& key, const QString& fallback) {
    const QString text = jsonText(json, key).trimmed();
    return text.isEmpty() ? fallback : text;
}
} // namespace

QString ChurchComputer::deviceId() const {
    return asText(json(), QStringLiteral("device_id"));
}

QString ChurchComputer::computerName() const {
    return textOrIfBlank(json(), QStringLiteral("computer_name"), QStringLiteral("Computer"));
}

QString ChurchComputer::roomName() const {
    return textOrIfBlank(json(), QStringLiteral("room_name"), QStringLiteral("No room yet"));
}

bool ChurchComputer::thisComputer() const {
    return isTrue(json(), QStringLiteral("this_computer"));
}

std::optional<QString> ChurchComputer::lastSeenAt() const {
    return stringMember(json(), QStringLiteral("last_seen_at"));
}

// A computer that names no recorder is taken to run this app; the comparison is case-sensitive.
bool ChurchComputer::otherApp() const {
    return jsonText(json(), QStringLiteral("recorder"), QStringLiteral("tessil")) !=
           QLatin1String("tessil");
}
