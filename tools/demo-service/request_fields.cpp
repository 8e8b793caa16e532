/*
 * Reads members of a request body with their types checked. Each reader first goes through
 * member(), which treats null like absence, and then either returns the value or throws a
 * BadRequest through wrongType(). The stricter readers build on the looser ones: requiredText on
 * optionalText, and optionalInt on optionalNumber.
 */
#include "request_fields.h"

#include "http_message.h"

#include <QJsonArray>
#include <cmath>

namespace {
// The member, or nothing when it is absent or null.
std::optional<QJsonValue> member(const QJsonObject& body, const QString& key) {
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

// Marked as not returning, so callers can go straight on to use the value after the check.
[[noreturn]] void wrongType(const QString& key, const QString& what) {
    throw BadRequest(QStringLiteral("\"%1\" must be %2").arg(key, what));
}
} // namespace

// An empty text counts as present and is returned; only absence or null is "missing".
QString requiredText(const QJsonObject& body, const QString& key) {
    const auto text = optionalText(body, key);
    if (!text)
        throw BadRequest(QStringLiteral("\"%1\" is missing").arg(key));
    return *text;
}

std::optional<QString> optionalText(const QJsonObject& body, const QString& key) {
    const auto value = member(body, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        wrongType(key, "text");
    return value->toString();
}

std::optional<bool> optionalBool(const QJsonObject& body, const QString& key) {
    const auto value = member(body, key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        wrongType(key, "true or false");
    return value->toBool();
}

std::optional<int> optionalInt(const QJsonObject& body, const QString& key, int low, int high) {
    const auto number = optionalNumber(body, key, low, high);
    if (!number)
        return std::nullopt;
    // The range was checked before this, against int limits, so the cast below can't overflow. 3.0
    // passes as 3, while 2.5 differs from its floor of 2 and is refused.
    if (*number != std::floor(*number))
        wrongType(key, "a whole number");
    return int(*number);
}

std::optional<double> optionalNumber(const QJsonObject& body, const QString& key, double low,
                                     double high) {
    const auto value = member(body, key);
    if (!value)
        return std::nullopt;
    // One wording serves both a wrong type and a number out of range: limits 0 and 10 give "a
    // number from 0 to 10". Both ends are allowed.
    const QString range =
        QStringLiteral("a number from %1 to %2").arg(low, 0, 'g', 12).arg(high, 0, 'g', 12);
    if (!value->isDouble())
        wrongType(key, range);
    const double number = value->toDouble();
    if (number < low || number > high)
        wrongType(key, range);
    return number;
}

// An absent list and an empty one look the same to the caller. One item that isn't text refuses
// the whole list.
QStringList textList(const QJsonObject& body, const QString& key) {
    const auto value = member(body, key);
    if (!value)
        return {};
    if (!value->isArray())
        wrongType(key, "a list of texts");
    QStringList texts;
    for (const QJsonValue& item : value->toArray()) {
        if (!item.isString())
            wrongType(key, "a list of texts");
        texts.append(item.toString());
    }
    return texts;
}
