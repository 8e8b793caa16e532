/*
 * Times reading a status two ways over the same fixed document: parsed afresh on each pass, or
 * parsed once beforehand. Both run the same set of reads, so the gap between the two results is
 * roughly what parsing and building the status cost.
 */
#include "status_document.h"
#include "wording/language.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {
// What one poll's listeners read: routing, the mode card, the status card and the summary.
void readAsScreensDo(const TessilStatus& status) {
    // DoNotOptimize makes each result count as used; without it the compiler could drop a call
    // whose value goes nowhere.
    benchmark::DoNotOptimize(status.ready());
    benchmark::DoNotOptimize(status.needsSetup());
    benchmark::DoNotOptimize(status.termsCurrent());
    benchmark::DoNotOptimize(status.version());
    benchmark::DoNotOptimize(status.armed());
    benchmark::DoNotOptimize(status.canApply());
    benchmark::DoNotOptimize(status.applyRemainingS());
    benchmark::DoNotOptimize(status.applyTtlMinutes());
    benchmark::DoNotOptimize(status.onlineSince());
    benchmark::DoNotOptimize(status.alertEmail());
    benchmark::DoNotOptimize(status.scheduleTz());
    benchmark::DoNotOptimize(status.isDemoBoard());
    benchmark::DoNotOptimize(status.consoleLabel());
    benchmark::DoNotOptimize(status.readiness());
    benchmark::DoNotOptimize(status.ratingOffer());
    benchmark::DoNotOptimize(StatusSummary::of(status));
}

void BM_StatusParseAndRead(benchmark::State& state) {
    const QByteArray& bytes = statusDocument();
    for (auto _ : state)
        readAsScreensDo(TessilStatus(QJsonDocument::fromJson(bytes).object()));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_StatusRead(benchmark::State& state) {
    const TessilStatus status(QJsonDocument::fromJson(statusDocument()).object());
    // Text that fails to parse yields an empty object, and the loop would then time reads of
    // nothing, so the run stops with an error instead.
    if (!status.ready()) {
        state.SkipWithError("the status document did not parse");
        return;
    }
    for (auto _ : state)
        readAsScreensDo(status);
}
} // namespace

BENCHMARK(BM_StatusParseAndRead);
BENCHMARK(BM_StatusRead);
