#include "base/json_body.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// A JSON value's encoded text, without the array it was wrapped in to be encoded.
QByteArray encoded(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
} // namespace

QByteArray encodeBody(const JsonBody& body) {
    // QJsonObject sorts its keys; peers are given members in the order listed.
    QByteArray out = "{";
    for (const auto& [key, value] : body) {
        if (out.size() > 1)
            out += ',';
        out += encoded(key) + ':' + encoded(value);
    }
    return out + '}';
}
