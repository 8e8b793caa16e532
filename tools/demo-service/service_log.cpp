#include "service_log.h"

#include <cstdio>

namespace {
constexpr qsizetype tailSize = 200;
}

void writeStderrLine(const QString& line) {
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

void ServiceLog::write(const QString& line) {
    writeStderrLine(line);
    tail_.append(line);
    if (tail_.size() > tailSize)
        tail_.remove(0, tail_.size() - tailSize);
}
