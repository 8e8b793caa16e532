/*
 * Reads the service's readiness verdict straight from its JSON. Nothing is cached: an accessor
 * looks its member up again on every call and puts a default or none in place of a missing one, so
 * a partial answer still gives something to show. A Readiness hands out reasons and notices as
 * records of their own, and each of those hands out the fix nested in it. The state text decides
 * the headline when the service sent none.
 */
#include "worker/readiness.h"

#include "base/json_read.h"

#include <QJsonArray>

namespace {
// A list member's entries; anything but a list gives none.
QJsonArray listMember(const QJsonObject& obj, const QString& key) {
    return obj.value(key).toArray();
}

// A text, number or truth value in its text form, by the same rule as a member; none for
// anything else.
std::optional<QString> scalarText(const QJsonValue& value) {
    if (!value.isString() && !value.isDouble() && !value.isBool())
        return std::nullopt;
    // asText() reads a member of an object, so the bare value is wrapped in a one-member object to
    // reach the same conversion.
    return asText(QJsonObject{{QStringLiteral("value"), value}}, QStringLiteral("value"));
}

QList<ReadinessReason> reasonList(const QJsonObject& obj, const QString& key) {
    QList<ReadinessReason> reasons;
    for (const QJsonValue& entry : listMember(obj, key))
        if (entry.isObject())
            reasons.append(ReadinessReason(entry.toObject()));
    return reasons;
}
} // namespace

QString ReadinessFix::label() const {
    return asText(json(), "label", QStringLiteral("Fix"));
}

QString ReadinessFix::action() const {
    return asText(json(), "action", QStringLiteral("steps"));
}

QStringList ReadinessFix::steps() const {
    QStringList steps;
    // An entry with no text form (null, a list, an object) is no step.
    for (const QJsonValue& entry : listMember(json(), "steps"))
        if (std::optional<QString> step = scalarText(entry))
            steps.append(std::move(*step));
    return steps;
}

std::optional<QString> ReadinessFix::url() const {
    return scalarText(json().value(QLatin1String("url")));
}

QList<BoardChoice> ReadinessFix::choices() const {
    QList<BoardChoice> choices;
    for (const QJsonValue& entry : listMember(json(), "choices")) {
        if (!entry.isObject())
            continue;
        const QJsonObject choice = entry.toObject();
        BoardChoice board{asText(choice, "console"), asText(choice, "label")};
        // The console identifies the board, so an entry without one cannot be offered; an empty
        // label may stay, since shownName() falls back to the console.
        if (!board.console.isEmpty())
            choices.append(std::move(board));
    }
    return choices;
}

QString ReadinessReason::code() const {
    return asText(json(), "code");
}

QString ReadinessReason::text() const {
    return asText(json(), "text");
}

ReadinessFix ReadinessReason::fix() const {
    // A missing fix becomes one over an empty object, so callers need no check: it has the label
    // "Fix", the action "steps" and no steps.
    return ReadinessFix(jsonObject(json(), "fix").value_or(QJsonObject()));
}

QStringList ReadinessReason::shownSteps() const {
    const QStringList steps = fix().steps();
    return steps.isEmpty() ? QStringList{text()} : steps;
}

QString Readiness::state() const {
    return asText(json(), "state", QStringLiteral("unknown"));
}

bool Readiness::armed() const {
    return state() == QLatin1String("armed");
}

// A missing or unfamiliar state is neither armed, not armed nor checking, so this is not the
// opposite of armed().
bool Readiness::notArmed() const {
    return state() == QLatin1String("not_armed");
}

bool Readiness::checking() const {
    return state() == QLatin1String("checking");
}

QString Readiness::nextWhen() const {
    const QJsonObject next = jsonObject(json(), "next_block").value_or(QJsonObject());
    return asText(next, "when", QStringLiteral("the next service"));
}

QString Readiness::headline() const {
    // A headline from the service wins over the state, even an empty one.
    if (const std::optional<QString> given = scalarText(json().value(QLatin1String("headline"))))
        return *given;
    if (armed())
        return QStringLiteral("Ready for %1").arg(nextWhen());
    if (checking())
        return QStringLiteral("Checking…");
    // Every other state lands here, "unknown" included: an empty verdict reads "Not armed for the
    // next service".
    return QStringLiteral("Not armed for %1").arg(nextWhen());
}

QList<ReadinessReason> Readiness::reasons() const {
    return reasonList(json(), "reasons");
}

QList<ReadinessReason> Readiness::notices() const {
    return reasonList(json(), "notices");
}

std::optional<QString> Readiness::listening() const {
    const QString line = asText(json(), "listening");
    if (line.isEmpty())
        return std::nullopt;
    return line;
}
