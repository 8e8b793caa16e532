#pragma once

#include "platform/preferences.h"
#include "worker/errors.h"
#include "worker/worker_link.h"
#include "worker/worker_process.h"

#include <QHash>
#include <QJsonDocument>

// A control interface answered in memory, synchronously: alive or refusing connections.
class FakeWorkerClient : public WorkerClient {
public:
    bool alive = true;
    QJsonObject statusDoc{{"state", "ready"}};
    QHash<QString, QJsonObject> replies; // "POST /arm" → reply document
    QHash<QString, QString> refusals;    // "POST /arm" → refusal reason
    QStringList calls;                   // "POST /host {...}"

    QCoro::Task<QJsonObject> call(QByteArray method, QString path, std::optional<JsonBody> body,
                                  std::optional<milliseconds>, Shape) override {
        const QString key = QString::fromLatin1(method) + ' ' + path;
        calls << (body ? key + ' ' + QString::fromUtf8(encodeBody(*body)) : key);
        if (!alive)
            throw TransportError("Connection refused");
        if (refusals.contains(key))
            throw TessilRefused(refusals.value(key));
        co_return path == "/status" ? statusDoc : replies.value(key);
    }
    int count(const QString& prefix) const {
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const QString& c) { return c.startsWith(prefix); }));
    }
};

// A service whose status replies take the transport's whole limit while it is hung.
class HangingService : public FakeWorkerClient {
public:
    explicit HangingService(Clock& clock) : clock_(clock) {}
    bool hung = false;
    QCoro::Task<QJsonObject> call(QByteArray method, QString path, std::optional<JsonBody> body,
                                  std::optional<milliseconds> limit, Shape shape) override {
        if (hung && path == "/status") {
            auto wait = clock_.sleep(std::chrono::seconds(45));
            co_await std::move(wait);
        }
        auto reply = FakeWorkerClient::call(method, path, std::move(body), limit, shape);
        co_return co_await std::move(reply);
    }

private:
    Clock& clock_;
};

// Stands in for finding or starting the service: hands out the next client, or fails.
class FakeWorker : public WorkerLink {
public:
    std::shared_ptr<FakeWorkerClient> nextClient = std::make_shared<FakeWorkerClient>();
    std::optional<QString> failWith; // connect() fails with this text
    int connects = 0;
    QList<std::shared_ptr<WorkerClient>> disposedWith;
    QStringList tail;
    WorkerProcess::ExitCallback onExit;

    QCoro::Task<std::shared_ptr<WorkerClient>> connect() override {
        ++connects;
        if (failWith)
            throw TextError(*failWith);
        co_return std::shared_ptr<WorkerClient>(
            nextClient); // a copy: GCC 12 moves members named in co_return
    }
    // As the real link does: a service it started is asked to quit, once.
    QCoro::Task<> dispose(std::shared_ptr<WorkerClient> client) override {
        disposedWith << client;
        if (client && started) {
            try {
                co_await client->quit(WorkerProcess::quitLimit);
            } catch (...) {
            }
        }
    }
    QStringList stderrTail() const override { return tail; }
    bool startedService() const override { return started; }
    bool started = true; // false: the service was found running
};

// Preferences in memory; `broken` makes every read and write fail.
class MemoryPreferences : public Preferences {
public:
    QVariantHash values;
    bool broken = false;
    QVariant value(const QString& key) const override {
        check();
        return values.value(key);
    }
    void setValue(const QString& key, const QVariant& value) override {
        check();
        values[key] = value;
    }
    void remove(const QString& key) override {
        check();
        values.remove(key);
    }

private:
    void check() const {
        if (broken)
            throw TextError("store unavailable");
    }
};
