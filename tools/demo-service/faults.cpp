/*
 * Decides for one request whether to pass it to serve or to replace, alter, delay or withhold the
 * reply. The checks run in order and the first match wins, so a path listed for a broken reply
 * doesn't reach its handler and changes no state.
 */
#include "faults.h"

#include <QJsonDocument>

Answer Faults::answer(const HttpRequest& request, const std::function<Answer()>& serve) const {
    if (options_.html500Paths.contains(request.path))
        return HttpReply{500, "text/html; charset=utf-8",
                         "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title>"
                         "</head>\n<body><h1>Internal Server Error</h1><p>The service hit a "
                         "snag.</p></body></html>\n"};
    if (options_.badJsonPaths.contains(request.path))
        return HttpReply{200, "application/json", "{\"state\": \"ready\", \"arming\": {"};
    if (request.path == "/diagnostics" && !options_.wrongKindDiagnostics.isEmpty()) {
        Answer answer = serve();
        // The change is wrapped around make, so it is applied when the reply is due and any wait
        // set by the handler still holds.
        answer.make = [make = answer.make, members = options_.wrongKindDiagnostics] {
            HttpReply reply = make();
            QJsonObject document = QJsonDocument::fromJson(reply.body).object();
            for (const QString& member : members)
                document.insert(member, "not of its kind");
            reply.body = QJsonDocument(document).toJson(QJsonDocument::Compact);
            return reply;
        };
        return answer;
    }
    if (request.path != "/status")
        return serve();
    if (options_.statusHang)
        return Answer::never();
    Answer answer = serve();
    // Added to the handler's own wait, not put in its place.
    answer.wait += options_.statusDelay;
    return answer;
}
