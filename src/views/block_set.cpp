/*
 * Sorts the blocks once by day, start, end and label, then answers lookups by binary search in
 * that same order, so blocks alike in these four fields count as equal.
 */
#include "views/block_set.h"

#include <algorithm>
#include <tuple>

bool blockBefore(const ScheduleBlock& a, const ScheduleBlock& b) {
    return std::tie(a.day, a.start, a.end, a.label) < std::tie(b.day, b.start, b.end, b.label);
}

BlockSet::BlockSet(QList<ScheduleBlock> blocks) : sorted_(std::move(blocks)) {
    std::sort(sorted_.begin(), sorted_.end(), blockBefore);
}

bool BlockSet::contains(const ScheduleBlock& block) const {
    return std::binary_search(sorted_.begin(), sorted_.end(), block, blockBefore);
}
