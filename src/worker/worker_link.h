#pragma once

#include "worker/worker_client.h"

#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

// What AppState needs of the object that finds, attaches to or starts the service.
class WorkerLink {
public:
    virtual ~WorkerLink() = default;
    // A client of a reachable service, or an error whose text suits the fatal screen's detail.
    virtual QCoro::Task<std::shared_ptr<WorkerClient>> connect() = 0;
    // Gives up a service this object started: asks it to quit through `client` when given,
    // then terminates it. A service that was only attached to is left running.
    virtual QCoro::Task<> dispose(std::shared_ptr<WorkerClient> client = nullptr) = 0;
    virtual QStringList stderrTail() const = 0;
    // The service reached was started by this object and still runs: only such a one is
    // this program's to stop.
    virtual bool startedService() const = 0;
};
