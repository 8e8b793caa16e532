#include "support/wait.h"

#include <QTest>
#include <QTimer>
#include <coroutine>
#include <qcoro/qcorotimer.h>
#include <utility>

using namespace std::chrono_literals;

namespace {
// Holds the coroutine that awaits it until it is opened.
struct Gate {
    std::coroutine_handle<> waiting;
    auto passed() {
        struct Awaiter {
            Gate& gate;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> h) noexcept { gate.waiting = h; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }
    void open() { std::exchange(waiting, {}).resume(); }
};

QCoro::Task<> waitsFor(Gate& gate) {
    auto passed = gate.passed();
    co_await std::move(passed);
}

QCoro::Task<int> givesAfter(Gate& gate) {
    auto passed = gate.passed();
    co_await std::move(passed);
    co_return 1;
}

QCoro::Task<int> answersLater() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(20);
    co_await timer;
    co_return 7;
}
} // namespace

// The helpers fail a test instead of hanging it.
class TestSupport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { taskBound = 200ms; }

    void taskThatEndsGivesItsValue() { QCOMPARE(awaitTask(answersLater()), 7); }

    // The failure comes at the caller's line, and the test goes on. A task that ends after the
    // wait gave up writes nowhere it should not.
    void overdueTaskFailsTheTest() {
        Gate gate;
        QEXPECT_FAIL("", "the task does not end in time", Continue);
        awaitTask(waitsFor(gate));
        QVERIFY(true); // an expected failure still waiting here would fail as an unexpected pass
        gate.open();
    }

    // With no value to give, the wait raises too.
    void overdueTaskOwingAValueRaises() {
        Gate gate;
        QEXPECT_FAIL("", "the task does not end in time", Continue);
        QVERIFY_THROWS_EXCEPTION(TaskOverdue, awaitTask(givesAfter(gate)));
        gate.open();
    }
};

QTEST_GUILESS_MAIN(TestSupport)
#include "test_support.moc"
