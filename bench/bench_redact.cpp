/*
 * Times AppLog::redact on one kind of log line per case. Each capture at the bottom hands
 * BM_Redact a literal, and the cases share one log that is built on first use, so registering
 * secrets is not repeated per case.
 */
#include "platform/app_log.h"

#include <benchmark/benchmark.h>

namespace {
// The control token and a cloud token, registered as the app registers them once known.
AppLog& redactingLog() {
    // Built by the first call and kept until the process ends; later cases get this same log with
    // both secrets in it.
    static AppLog log = [] {
        AppLog made(std::nullopt);
        made.addSecret(QStringLiteral("c71ae15f47dd0a3a9d05e0327a689040"));
        made.addSecret(QStringLiteral("rt_5c2b8e1f9d6a4c0b"));
        return made;
    }();
    return log;
}

void BM_Redact(benchmark::State& state, const char* line) {
    const AppLog& log = redactingLog();
    // Converted before the loop, so the UTF-8 decoding is not timed.
    const QString text = QString::fromUtf8(line);
    for (auto _ : state)
        benchmark::DoNotOptimize(log.redact(text));
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK_CAPTURE(BM_Redact, bearer_header,
                  "seat: GET https://relay.example.org/v1/seat/users -> 401 "
                  "(Authorization: Bearer "
                  "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1XzQ4MTkiLCJleHAiOjE3MTg0NDk5OTl9.q2Vh5x9"
                  "Lk0bH3cT8yWm1sZ4nR7pD6fA2uJ0gE5iK3oQ)");
BENCHMARK_CAPTURE(BM_Redact, json_token,
                  "worker: POST /connections -> 200 {\"connection\":{\"id\":\"c_81f2\","
                  "\"name\":\"My AI\",\"token\":\"tsl_9f8e7d6c5b4a39281706f5e4d3c2b1a0\","
                  "\"apply\":false}}");
BENCHMARK_CAPTURE(BM_Redact, claim_code,
                  "seat: claim code vqc_7Hk2Pq9xWm4RtB3n issued for Main Hall, expires in 600 s");
BENCHMARK_CAPTURE(BM_Redact, home_path,
                  "worker: started /Users/maria/Library/Application Support/Tessil/worker/"
                  "tessil-worker --port 0 (log /Users/maria/Library/Logs/Tessil/worker.log)");
// The token in this line is the first one redactingLog registers; no other case holds a registered
// value.
BENCHMARK_CAPTURE(BM_Redact, registered_secret,
                  "worker: control file read, url http://127.0.0.1:51234 token "
                  "c71ae15f47dd0a3a9d05e0327a689040");
// Holds neither registered value: the cost of an ordinary line.
BENCHMARK_CAPTURE(BM_Redact, plain,
                  "poll: GET /status -> 200 in 3 ms (state ready, mode ADVISORY, 2 reasons)");
