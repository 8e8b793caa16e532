#include "platform/lean_process.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The poll benchmark needs an application object for its sockets and event loops; the process
// is set up as the app's is, so redaction runs its patterns the way the app does.
int main(int argc, char** argv) {
    keepProcessLean();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
