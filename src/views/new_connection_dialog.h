#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

// What the add-a-shared-connection dialog was given.
struct NewConnection {
    QString name; // trimmed; empty when nothing was typed
    bool apply = false;
};

// Asks for a shared connection's name and whether it may write, over `parent`; yields what was
// entered when the person pressed "Add".
QCoro::Task<std::optional<NewConnection>> askNewConnection(QWidget* parent);
