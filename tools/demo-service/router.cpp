/*
 * Finds the handler for a request by path and then by method, gives it the parsed body, and turns
 * BadRequest and Refused into JSON replies. Handlers can therefore throw from any depth without
 * building error replies themselves. Other exceptions pass through.
 */
#include "router.h"

#include <QJsonDocument>
#include <QJsonValue>

HttpReply HttpReply::json(int status, const QJsonObject& document) {
    return {status, "application/json", QJsonDocument(document).toJson(QJsonDocument::Compact)};
}

namespace {
HttpReply errorReply(int status, const QString& message) {
    return HttpReply::json(status, {{"error", message}});
}

// Runs a step of a handler, mapping its exceptions to replies.
template <typename Step, typename OnError> auto guarded(Step step, OnError onError) {
    // Both step and onError must return the same type, since the return type is deduced: Answer
    // around a handler, HttpReply around a delayed reply.
    try {
        return step();
    } catch (const BadRequest& e) {
        return onError(errorReply(e.status(), e.message()));
    } catch (const Refused& e) {
        return onError(HttpReply::json(403, {{"refused", true}, {"reason", e.reason()}}));
    }
}

// A blank body counts as an empty object, so a POST without fields needs none. Valid JSON that
// isn't an object, such as a list, is refused.
QJsonObject bodyObject(const QByteArray& body) {
    if (body.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw BadRequest("the body must be a JSON object");
    return document.object();
}
} // namespace

void Router::add(const QByteArray& method, const QString& path, Handler handler) {
    // Adding the same path and method again replaces the earlier handler.
    routes_[path][method] = std::move(handler);
}

Answer Router::dispatch(const HttpRequest& request) const {
    const auto route = routes_.constFind(request.path);
    if (route == routes_.cend())
        return errorReply(404, QStringLiteral("no such endpoint: %1").arg(request.path));
    const auto handler = route->constFind(request.method);
    if (handler == route->cend()) {
        const QString allowed = QString::fromLatin1(route->keys().join(" or "));
        return errorReply(405, QStringLiteral("use %1 for %2").arg(allowed, request.path));
    }
    return guarded(
        [&] {
            // A body sent with GET is ignored, not parsed, so it can't cause an error.
            const QJsonObject body =
                request.method == "GET" ? QJsonObject() : bodyObject(request.body);
            Answer answer = (*handler)(body);
            // make runs after dispatch() has returned, beyond the outer guard, so it gets a guard
            // of its own. An empty make must stay empty, because it means that no reply is sent.
            if (answer.make)
                answer.make = [make = std::move(answer.make)] {
                    return guarded(make, [](HttpReply reply) { return reply; });
                };
            return answer;
        },
        [](HttpReply reply) { return Answer(reply); });
}
