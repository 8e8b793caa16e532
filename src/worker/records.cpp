#include "worker/records.h"

#include <QRegularExpression>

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
