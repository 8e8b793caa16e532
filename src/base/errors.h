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
