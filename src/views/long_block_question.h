#pragma once

#include "worker/schedule.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

// Asks about blocks longer than three hours in the dialog "soft-cap-dialog", naming each, with
// "soft-cap-change" as the default: true when there are none left to ask about (blocks in
// alreadyKept are not asked about again) or for "soft-cap-keep"; false for "soft-cap-change"
// or a closed dialog.
QCoro::Task<bool> confirmLongBlocks(QPointer<QWidget> context, ServiceSchedule schedule,
                                    QList<ScheduleBlock> alreadyKept = {});
