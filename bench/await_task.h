#pragma once

#include <QEventLoop>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace detail {
// Awaits the task, keeping its value or its error, then stops the loop. The references point
// into awaitTask's frame, which outlives this coroutine.
template <class T>
QCoro::Task<> settle(QCoro::Task<T>& task, std::optional<T>& result, std::exception_ptr& error,
                     bool& done, QEventLoop& loop) {
    try {
        result = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

// Runs a nested event loop until the task ends; rethrows what it raised. QCoro::waitFor would
// hang on a task that throws.
template <class T> T awaitTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    detail::settle(task, result, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}
