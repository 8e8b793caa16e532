#pragma once

// Readers for members of received JSON records. None of them throws: a member that is
// absent, null or of another type gives the default.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// The member is exactly JSON true.
inline bool isTrue(const QJsonObject& obj, const QString& key) {
    return obj.value(key) == QJsonValue(true);
}

// The member when it is a JSON string.
inline QString jsonText(const QJsonObject& obj, const QString& key, const QString& def = {}) {
    const QJsonValue value = obj.value(key);
    return value.isString() ? value.toString() : def;
}

// The member when it is a JSON string; none otherwise.
inline std::optional<QString> stringMember(const QJsonObject& obj, const QString& key) {
    const QJsonValue value = obj.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Any scalar member in its ordinary text form: 5 as "5", 2.5 as "2.5", true as "true".
inline QString asText(const QJsonObject& obj, const QString& key, const QString& def = {}) {
    const QJsonValue value = obj.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Whole numbers go through the integer so that large ones keep every digit.
        constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
        const qint64 whole = value.toInteger(notWhole);
        return whole != notWhole
                   ? QString::number(whole)
                   : QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    default:
        return def;
    }
}

inline std::optional<QJsonObject> jsonObject(const QJsonObject& obj, const QString& key) {
    const QJsonValue value = obj.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

inline std::optional<double> jsonNumber(const QJsonObject& obj, const QString& key) {
    const QJsonValue value = obj.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

// A JSON number as a whole int, cut toward zero and held within [low, high], so that no size
// sent reaches the conversion unchecked; anything but a number gives def.
inline int boundedInt(const QJsonValue& value, int low, int high, int def = 0) {
    if (!value.isDouble() || std::isnan(value.toDouble()))
        return def;
    return int(std::clamp(std::trunc(value.toDouble()), double(low), double(high)));
}

// One record per element of the member that is an object; other elements are passed over.
template <class Record> QList<Record> recordsIn(const QJsonObject& obj, const QString& key) {
    QList<Record> records;
    for (const QJsonValue& element : obj.value(key).toArray())
        if (element.isObject())
            records.append(Record(element.toObject()));
    return records;
}
