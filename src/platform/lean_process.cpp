#include "platform/lean_process.h"

#include <QByteArray>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void keepProcessLean() {
    // The log's redaction patterns run a few times a minute; compiled, they would hold some
    // 160 KB of writable, executable memory for the whole run. A setting already made stands.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
#ifdef __GLIBC__
    // glibc keeps 128 KB spare at the heap's top and an arena for each thread; a poll frees what
    // it took, so a small pad and one arena give the memory back without costing a poll more.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, 16 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024);
#endif
}
