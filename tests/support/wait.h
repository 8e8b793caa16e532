#pragma once

#include <QEventLoop>
#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace detail {
// Awaits the task, keeping its value or its error, and stops the loop. The references point
// into waitFor's frame, which outlives this coroutine.
template <class T, class Keep>
QCoro::Task<> settle(QCoro::Task<T>& task, Keep keep, std::exception_ptr& error, bool& done,
                     QEventLoop& loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            keep();
        } else {
            keep(co_await task);
        }
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

// Runs the event loop until the task ends; rethrows what it raised.
template <class T> T awaitTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        detail::settle(
            task, [] {}, error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        detail::settle(
            task, [&result](T value) { result = std::move(value); }, error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// What the task raised, as `describe` words an E, or `none` when it finished.
template <class E, class T, class Describe>
QString raisedBy(QCoro::Task<T> task, Describe describe, const QString& none) {
    try {
        awaitTask(std::move(task));
    } catch (const E& e) {
        return describe(e);
    }
    return none;
}
