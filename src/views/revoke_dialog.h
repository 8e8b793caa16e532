#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// Asks "Revoke '{name}'?" over `parent`; yields whether the person said yes. `name` is the
// connection's as the person named it; `personal` names the confirm button for a personal link.
QCoro::Task<bool> confirmRevoke(QWidget* parent, QString name, bool personal);
