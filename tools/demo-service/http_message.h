#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>

using std::chrono::milliseconds;

struct HttpRequest {
    QByteArray method;
    QString path; // without any query
    QByteArray token;
    QByteArray body;
};

struct HttpReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;

    static HttpReply json(int status, const QJsonObject& document);
};

// What the server does with one request: answer now, answer after a wait, or never answer.
struct Answer {
    Answer(const QJsonObject& document) : Answer(HttpReply::json(200, document)) {}
    Answer(const HttpReply& reply) : make([reply] { return reply; }) {}
    Answer(milliseconds wait, std::function<HttpReply()> make)
        : make(std::move(make)), wait(wait) {}
    static Answer never() { return Answer(milliseconds(0), nullptr); }

    std::function<HttpReply()> make; // run when the reply is due; empty: no reply ever
    milliseconds wait{0};
};

// A request the service turns down: {"error": message} with a 4xx status.
class BadRequest : public std::exception {
public:
    explicit BadRequest(QString message, int status = 400)
        : message_(std::move(message)), status_(status) {}
    QString message() const { return message_; }
    int status() const { return status_; }
    const char* what() const noexcept override { return "bad request"; }

private:
    QString message_;
    int status_;
};

// An action the service will not take now: 403 {"refused": true, "reason": reason}.
class Refused : public std::exception {
public:
    explicit Refused(QString reason) : reason_(std::move(reason)) {}
    QString reason() const { return reason_; }
    const char* what() const noexcept override { return "refused"; }

private:
    QString reason_;
};
