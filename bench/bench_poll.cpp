#include "support/wait.h"
#include "status_document.h"
#include "status_responder.h"
#include "worker/worker_client.h"

#include <benchmark/benchmark.h>

namespace {
// One poll as the app makes it every 2 s: request, reply over loopback, parse into a status.
// Argument 0 reuses the kept-alive connection; 1 has the responder close it after each reply,
// so every poll also connects afresh.
void BM_StatusPoll(benchmark::State& state) {
    const bool closeAfterReply = state.range(0) != 0;
    const QByteArray token = "c7f1e0a9b24d4e6f8a13b5d2c9e07f41";
    StatusResponder responder(statusDocument(), token, closeAfterReply);
    if (!responder.listening()) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    HttpWorkerClient client(responder.baseUrl(), QString::fromLatin1(token));
    state.SetLabel(closeAfterReply ? "new connection" : "kept-alive connection");
    for (auto _ : state) {
        try {
            const TessilStatus status = awaitTask(client.status());
            if (!status.ready()) {
                state.SkipWithError("the reply was not the status document");
                break;
            }
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * statusDocument().size());
}
} // namespace

BENCHMARK(BM_StatusPoll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
