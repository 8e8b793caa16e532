#pragma once

#include <QDateTime>
#include <QString>
#include <cstdio>
#include <cstdlib>

// A broken promise of the code under test: report it and abort, so that libFuzzer keeps the
// input as a crash.
inline void require(bool holds, const char* promise, const QString& detail = {}) {
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\n%s\n", promise, qUtf8Printable(detail));
    std::abort();
}

// Keeps a result that nothing else reads from being optimised away.
template <class T> void keep(const T& value) {
    asm volatile("" : : "r"(&value) : "memory");
}

// "Now" for the wording, fixed so that a crash replays: the day the clocks go forward in
// America/New_York, the zone fuzz_time runs in.
inline const QDateTime& fuzzNow() {
    static const QDateTime fixed(QDate(2026, 3, 8), QTime(12, 0));
    return fixed;
}
