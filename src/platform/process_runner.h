#pragma once

#include "base/clock.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

struct ProcessResult {
    int exitCode = 0;
    QString output;      // standard output, as UTF-8 text
    QString errorOutput; // standard error, likewise
};

// Why a run that exited with a non-zero code failed, in a few words: the program's name and its
// first line of error output ("systemctl: Failed to connect to bus: No medium found"), or the
// program's name, its arguments and the exit code when it said nothing.
QString failureText(const QString& program, const QStringList& arguments,
                    const ProcessResult& result);

// Runs a program (an absolute path) with arguments, non-interactively and never through a
// shell. Raises TextError when the program cannot be started, crashes or outlives its limit.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual QCoro::Task<ProcessResult> run(QString program, QStringList arguments) = 0;
};

class QProcessRunner : public ProcessRunner {
public:
    static constexpr milliseconds limit{30'000};
    QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override;
};
