#pragma once

#include "worker/schedule.h"

#include <QList>

// Blocks in an order of their content (day, start, end, kind): equal blocks sort side by side.
bool blockBefore(const ScheduleBlock& a, const ScheduleBlock& b);

// Blocks to look a block up in, sorted once: a schedule from outside may hold thousands, and
// looking each of thousands up in a plain list stalls the window.
class BlockSet {
public:
    explicit BlockSet(QList<ScheduleBlock> blocks);
    bool contains(const ScheduleBlock& block) const;

private:
    QList<ScheduleBlock> sorted_;
};
