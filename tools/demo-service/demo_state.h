#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class ServiceLog;

// What the demo board remembers between requests, as one JSON object. With a file it is loaded
// at start and saved whole after every change, so a second start keeps setup, schedule and
// connections. The file holds connector links, so only its owner may read it.
class DemoState {
public:
    DemoState(QString file, ServiceLog& log); // an empty file name: memory only

    QJsonValue value(const QString& key) const { return data_.value(key); }
    QJsonObject object(const QString& key) const { return data_.value(key).toObject(); }
    void set(const QString& key, const QJsonValue& value);

private:
    void save();

    QString file_;
    ServiceLog& log_;
    QJsonObject data_;
};

// `base` with the members of `over` put in, replacing any of the same name.
inline QJsonObject merged(QJsonObject base, const QJsonObject& over) {
    for (auto it = over.begin(); it != over.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}
