#pragma once

#include <QString>
#include <exception>
#include <string>

// Base of every error our clients raise: carries the text that logs and details show.
class TextError : public std::exception {
public:
    explicit TextError(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}
    QString text() const { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    std::string utf8_;
};

// The service answered with an error status.
class TessilError : public TextError {
public:
    TessilError(QString message, int status)
        : TextError(QStringLiteral("%1 (HTTP %2)").arg(message, QString::number(status))),
          message_(std::move(message)), status_(status) {}
    QString message() const { return message_; }
    int status() const { return status_; }

private:
    QString message_;
    int status_;
};

// The service refused an action and said why.
class TessilRefused : public TextError {
public:
    explicit TessilRefused(QString reason) : TextError(reason), reason_(std::move(reason)) {}
    QString reason() const { return reason_; }

private:
    QString reason_;
};

// No connection, a reset, or another failure of the HTTP client itself.
class TransportError : public TextError {
public:
    using TextError::TextError;
};

// A call that did not finish within its limit.
class TimeoutError : public TextError {
public:
    using TextError::TextError;
};

// The text of any error, for logs and details.
QString errorText(std::exception_ptr error);
