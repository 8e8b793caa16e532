#pragma once

#include "http_message.h"

#include <QHash>

// The endpoint table: finds the handler for a method and path, reads the JSON body, and turns
// what a handler throws into the error replies clients expect.
class Router {
public:
    using Handler = std::function<Answer(const QJsonObject& body)>;

    void get(const QString& path, Handler handler) { add("GET", path, std::move(handler)); }
    void post(const QString& path, Handler handler) { add("POST", path, std::move(handler)); }

    Answer dispatch(const HttpRequest& request) const;

private:
    void add(const QByteArray& method, const QString& path, Handler handler);

    QHash<QString, QHash<QByteArray, Handler>> routes_; // path → method → handler
};
