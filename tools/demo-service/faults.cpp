#include "faults.h"

Answer Faults::answer(const HttpRequest& request, const std::function<Answer()>& serve) const {
    if (options_.html500Paths.contains(request.path))
        return HttpReply{500, "text/html; charset=utf-8",
                         "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title>"
                         "</head>\n<body><h1>Internal Server Error</h1><p>The service hit a "
                         "snag.</p></body></html>\n"};
    if (options_.badJsonPaths.contains(request.path))
        return HttpReply{200, "application/json", "{\"state\": \"ready\", \"arming\": {"};
    if (request.path != "/status")
        return serve();
    if (options_.statusHang)
        return Answer::never();
    Answer answer = serve();
    answer.wait += options_.statusDelay;
    return answer;
}
