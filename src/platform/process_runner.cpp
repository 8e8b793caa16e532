/*
 * Runs one program to its end without blocking the event loop, and puts a failed run into words.
 * Failing to start, crashing or running too long raises TextError, while a non-zero exit code
 * comes back as an ordinary result. The caller judges that code and can pass the result to
 * failureText for a message.
 */
#include "platform/process_runner.h"

#include "base/errors.h"

#include <QFileInfo>
#include <QProcess>
#include <qcoro/qcoroprocess.h>

QCoro::Task<ProcessResult> QProcessRunner::run(QString program, QStringList arguments) {
    // A start that fails is never "started": waiting for it would take the whole limit.
    if (!QFileInfo(program).isExecutable())
        throw TextError(QStringLiteral("%1: no such program").arg(program));
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // A program that reads its input gets end of file at once instead of waiting for someone to
    // type.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    auto started = qCoro(process).waitForStarted(limit); // named: see WorkerProcess
    if (!co_await std::move(started))
        throw TextError(QStringLiteral("%1: %2").arg(program, process.errorString()));
    // The limit starts anew here, so starting and finishing may together take up to twice 30
    // seconds.
    auto finished = qCoro(process).waitForFinished(limit);
    if (!co_await std::move(finished)) {
        process.kill(); // reaped when the process object goes
        throw TextError(QStringLiteral("%1: did not finish in time").arg(program));
    }
    // After a crash the exit code means nothing, so this is checked before it is returned.
    if (process.exitStatus() != QProcess::NormalExit)
        throw TextError(QStringLiteral("%1: crashed").arg(program));
    co_return ProcessResult{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                            QString::fromUtf8(process.readAllStandardError())};
}

QString failureText(const QString& program, const QStringList& arguments,
                    const ProcessResult& result) {
    const QString name = QFileInfo(program).fileName();
    // Blank lines are passed over, so leading empty output does not hide the message.
    for (const QString& line : result.errorOutput.split(QLatin1Char('\n'))) {
        if (const QString said = line.trimmed(); !said.isEmpty())
            return QStringLiteral("%1: %2").arg(name, said);
    }
    // For "/usr/bin/systemctl" with "--user" and "start", exit code 3 and no error output, this
    // gives "systemctl --user start exit 3".
    return QStringLiteral("%1 exit %2")
        .arg((QStringList{name} + arguments).join(QLatin1Char(' ')))
        .arg(result.exitCode);
}
