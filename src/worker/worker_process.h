#pragma once

#include "platform/clock.h"
#include "worker/worker_link.h"

#include <QProcessEnvironment>
#include <functional>
#include <optional>

// Finds the service: the environment's control URL and token first, then a running copy,
// then a new copy started from the candidates.
class WorkerProcess : public WorkerLink {
public:
    using ExitCallback = std::function<void(int code, milliseconds ranFor, QStringList tail)>;
    using SecretCallback = std::function<void(const QString&)>;
    using LogSink = std::function<void(const QString&)>;

    WorkerProcess(ExitCallback onExit, SecretCallback addSecret, LogSink log,
                  QProcessEnvironment environment, Clock& clock);

    QCoro::Task<std::shared_ptr<WorkerClient>> connect() override;
    QCoro::Task<> dispose(std::shared_ptr<WorkerClient> client = nullptr) override;
    QStringList stderrTail() const override { return stderrTail_; }

    std::optional<QString> url() const { return url_; }
    std::optional<QString> token() const { return token_; }

    static QString failureText(const QString& lastError);

private:
    std::shared_ptr<WorkerClient> _use(QString url, QString token);

    ExitCallback onExit_;
    SecretCallback addSecret_;
    LogSink log_;
    QProcessEnvironment environment_;
    Clock& clock_;
    QStringList stderrTail_;
    std::optional<QString> url_;
    std::optional<QString> token_;
};
