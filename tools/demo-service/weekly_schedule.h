#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <optional>

// The weekly service times with their pre- and post-roll, and what follows from them at a given
// moment: the next block, whether a window is open, and when the next one opens. A window runs
// from a block's start minus the pre-roll to its end plus the post-roll; an end before the start
// runs past midnight.
class WeeklySchedule {
public:
    // The schedule as a client sent it; throws BadRequest naming what is wrong. Blocks of a known
    // kind longer than three hours are refused unless `allowLong`.
    static WeeklySchedule fromPosted(const QJsonObject& document, bool allowLong);
    // The schedule as it was kept; a damaged one reads as empty.
    static WeeklySchedule fromKept(const QJsonObject& kept);

    QJsonObject toJson() const; // "blocks", "pre_roll_min", "post_roll_min"
    // toJson() and "tz", "in_window", "next_window_start", "next_block" as of `now`.
    QJsonObject document(const QDateTime& now) const;

    bool hasService() const;
    bool inWindow(const QDateTime& now) const;
    // "day", "start", "end", "label", "when" and "starts_at" of the next block to start.
    std::optional<QJsonObject> nextBlock(const QDateTime& now) const;
    int blockCount() const { return int(blocks_.size()); }

private:
    struct Block {
        int day;   // 0 = Sunday
        int start; // minutes after midnight
        int end;
        QString label;
        int length() const; // minutes, 0 to 1439
    };
    QList<Block> blocks_;
    int preRollMin_ = 30;
    int postRollMin_ = 15;
};
