#pragma once

#include "worker/json_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One board a "choose_board" fix offers.
struct BoardChoice {
    QString console;
    QString label;
    // The label, or the console identifier when the service sent none.
    QString shownName() const { return label.isEmpty() ? console : label; }
    bool operator==(const BoardChoice&) const = default;
};

// How to fix one reason or notice: the "fix" object.
class ReadinessFix : public JsonRecord {
public:
    using JsonRecord::JsonRecord;

    QString label() const;  // "Fix"
    QString action() const; // "steps"
    QStringList steps() const;
    // None when absent or null; an empty text is a link too.
    std::optional<QString> url() const;
    // Non-object entries are skipped and entries without a console dropped.
    QList<BoardChoice> choices() const;
};

// One reason why the service is not armed, or one notice: both share this shape.
class ReadinessReason : public JsonRecord {
public:
    using JsonRecord::JsonRecord;

    QString code() const;
    QString text() const;
    ReadinessFix fix() const;
    // The fix's steps, or the reason's own text as the only step when it has none.
    QStringList shownSteps() const;
};

// The service's readiness verdict for the next service: the status's "readiness" object.
class Readiness : public JsonRecord {
public:
    using JsonRecord::JsonRecord;

    QString state() const; // "unknown" when missing
    bool armed() const;
    bool notArmed() const;
    bool checking() const;
    QString nextWhen() const; // "the next service" when missing
    QString headline() const;
    QList<ReadinessReason> reasons() const;
    QList<ReadinessReason> notices() const;
    // None when missing or empty.
    std::optional<QString> listening() const;
};
