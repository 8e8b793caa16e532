/*
 * Writes lines to stderr, each flushed at once, and keeps the newest 200 in memory for the
 * diagnostics.
 */
#include "service_log.h"

#include <QByteArray>
#include <algorithm>
#include <cstdio>

namespace {
constexpr qsizetype tailSize = 200;
}

void writeStderrLine(const QString& line) {
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

void writeLongStderrLine(int bytes) {
    const QByteArray chunk(64 * 1024, 'x');
    // left may end below zero: 100,000 bytes go out as 65,536 and then 34,464.
    for (int left = bytes; left > 0; left -= int(chunk.size()))
        std::fwrite(chunk.constData(), 1, size_t(std::min(left, int(chunk.size()))), stderr);
    std::fflush(stderr);
}

void ServiceLog::write(const QString& line) {
    writeStderrLine(line);
    tail_.append(line);
    if (tail_.size() > tailSize)
        tail_.remove(0, tail_.size() - tailSize);
}
