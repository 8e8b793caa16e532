#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// Asks "Switch to Control Mode?" over `parent` for `minutes` on `console`; yields whether the
// person said yes. Switching is the step that lets an AI change the sound: Enter answers no.
QCoro::Task<bool> confirmArm(QWidget* parent, int minutes, QString console);
