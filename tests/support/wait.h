#pragma once

#include <QEventLoop>
#include <QString>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <type_traits>

// How long awaitTask lets a task run: far longer than any task of these tests takes, and well
// short of ctest's own limit, which would end the program without a word about the task. The
// helper's own test shortens it.
inline std::chrono::milliseconds taskBound{20'000};

// What a task awaited by awaitTask did not end with in time.
class TaskOverdue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
// What the awaited task ended with. Shared with the coroutine that awaits it, which outlives an
// overdue wait.
template <class T> struct Settled {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr; // the wait's, while it lasts
};

template <class T> QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Settled<T>> settled) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            settled->value = true;
        } else {
            settled->value = co_await std::move(task);
        }
    } catch (...) {
        settled->error = std::current_exception();
    }
    settled->done = true;
    if (settled->loop)
        settled->loop->quit();
}
} // namespace detail

// Runs the event loop until the task ends; gives its value or rethrows what it raised. A task
// that is still running after taskBound fails the test at the caller's line; one that owes a
// value then raises TaskOverdue, as it has none to give.
template <class T>
T awaitTask(QCoro::Task<T> task, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    const auto settled = std::make_shared<detail::Settled<T>>();
    auto awaiting = detail::settle(std::move(task), settled);
    if (!settled->done) {
        QEventLoop loop;
        settled->loop = &loop;
        QTimer::singleShot(taskBound, &loop, &QEventLoop::quit);
        loop.exec();
        settled->loop = nullptr;
    }
    if (!settled->done) {
        const QString overdue =
            QStringLiteral("the task did not end within %1 s").arg(taskBound.count() / 1000.0);
        QTest::qFail(qPrintable(overdue), file, line);
        if constexpr (std::is_void_v<T>)
            return;
        else
            throw TaskOverdue(overdue.toStdString());
    }
    if (settled->error)
        std::rethrow_exception(settled->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*settled->value);
}

// What the task raised, as `describe` words an E, or `none` when it finished.
template <class E, class T, class Describe>
QString raisedBy(QCoro::Task<T> task, Describe describe, const QString& none,
                 const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    try {
        awaitTask(std::move(task), file, line);
    } catch (const E& e) {
        return describe(e);
    }
    return none;
}
