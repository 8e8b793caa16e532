#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// Typed reads of request body members; a member of the wrong type is a BadRequest naming it.
// The optional forms give nothing when the member is absent or null.
QString requiredText(const QJsonObject& body, const QString& key);
std::optional<QString> optionalText(const QJsonObject& body, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& body, const QString& key);
std::optional<int> optionalInt(const QJsonObject& body, const QString& key, int low, int high);
std::optional<double> optionalNumber(const QJsonObject& body, const QString& key, double low,
                                     double high);
QStringList textList(const QJsonObject& body, const QString& key);
