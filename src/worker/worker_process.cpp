#include "worker/worker_process.h"

#include "worker/errors.h"

WorkerProcess::WorkerProcess(ExitCallback onExit, SecretCallback addSecret, LogSink log,
                             QProcessEnvironment environment, Clock& clock)
    : onExit_(std::move(onExit)), addSecret_(std::move(addSecret)), log_(std::move(log)),
      environment_(std::move(environment)), clock_(clock) {}

QString WorkerProcess::failureText(const QString& lastError) {
    return QStringLiteral("Tessil couldn't start. Quit any other copy of Tessil, then Try again.\n"
                          "Last error: %1\n"
                          "Developers: set VQTESSIL_WORKER_CMD to the vqtessil executable (dev "
                          "checkout: .venv/bin/vqtessil).")
        .arg(lastError);
}

std::shared_ptr<WorkerClient> WorkerProcess::_use(QString url, QString token) {
    url_ = url;
    token_ = token;
    addSecret_(token);
    return std::make_shared<HttpWorkerClient>(std::move(url), std::move(token), clock_);
}

QCoro::Task<std::shared_ptr<WorkerClient>> WorkerProcess::connect() {
    if (environment_.contains("VQTESSIL_CONTROL_URL") &&
        environment_.contains("VQTESSIL_CONTROL_TOKEN"))
        co_return _use(environment_.value("VQTESSIL_CONTROL_URL"),
                       environment_.value("VQTESSIL_CONTROL_TOKEN"));
    throw TextError(failureText(QStringLiteral("no service found")));
}

QCoro::Task<> WorkerProcess::dispose(std::shared_ptr<WorkerClient>) {
    co_return;
}
