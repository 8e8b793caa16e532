#pragma once

#include "worker/readiness.h"

#include <QDialog>
#include <QPointer>
#include <qcoro/qcorotask.h>

// The numbered steps of a fix; accepted by "Check again", which a notice's steps lack.
class ReadinessStepsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReadinessStepsDialog(const ReadinessReason& reason, bool offerCheck = true,
                                  QWidget* parent = nullptr);
};

// Shows a reason's steps; yields whether "Check again" closed them while `owner` still exists.
QCoro::Task<bool> showReadinessSteps(QPointer<QWidget> owner, ReadinessReason reason,
                                     bool offerCheck);
