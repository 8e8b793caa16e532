#pragma once

#include <QJsonObject>

// A record received as JSON: it stays the object it was received as, read through accessors.
class JsonRecord {
public:
    explicit JsonRecord(QJsonObject json = {}) : json_(std::move(json)) {}
    const QJsonObject& json() const { return json_; }

private:
    QJsonObject json_;
};
