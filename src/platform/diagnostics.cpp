/*
 * Turns the service's JSON, the app's last status and the app's own facts into one plain-text
 * report. buildDiagnostics first drops the members of the wrong kind, then adds line after line,
 * mostly taking the document's value, then a fallback from the app, then "unknown". Everything
 * read from JSON passes through textOf, so a value of an unexpected kind still prints as text.
 * Controls are escaped at the very end, over all the lines together.
 */
#include "platform/diagnostics.h"

#include "base/json_read.h"
#include "platform/visible_controls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype logLines = 200;
constexpr qsizetype errorOutputLines = 50;

// The members whose kind the layout relies on; null counts as missing.
struct Kind {
    QLatin1StringView key;
    QJsonValue::Type type;
    QLatin1StringView name;
};
constexpr Kind kinds[] = {
    {"readiness"_L1, QJsonValue::Object, "an object"_L1},
    {"permissions"_L1, QJsonValue::Object, "an object"_L1},
    {"audio_devices"_L1, QJsonValue::Array, "a list"_L1},
    {"worker_restarts"_L1, QJsonValue::Double, "a number"_L1},
    {"log_tail"_L1, QJsonValue::Array, "a list"_L1},
};

bool wrongKind(const QJsonValue& value, const Kind& kind) {
    // Missing and null pass as readable, so an older or partial document is not reported as
    // broken.
    return !value.isUndefined() && !value.isNull() && value.type() != kind.type;
}

// The document without its members of the wrong kind, so that each counts as missing.
QJsonObject readable(QJsonObject document) {
    // Works on the by-value copy; the caller's document keeps its wrong members, which
    // unreadableMembers needs in order to name them.
    for (const Kind& kind : kinds)
        if (wrongKind(document.value(kind.key), kind))
            document.remove(kind.key);
    return document;
}

// Any value as text: scalars in their ordinary form, lists and objects as compact JSON, null
// and missing as empty.
QString textOf(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // asText reads a member of an object, so the scalar is wrapped in one under a throwaway key.
    return asText(QJsonObject{{u"value"_s, value}}, u"value"_s);
}

QString orUnknown(const QString& text) {
    return text.isEmpty() ? u"unknown"_s : text;
}

QString firstGiven(const QString& text, const QString& fallback) {
    return text.isEmpty() ? fallback : text;
}

void addSection(QStringList& lines, const QString& title, const QStringList& body, qsizetype most) {
    // With 230 lines and a limit of 200, the copy starts at index 30. With 12 lines the start is
    // held at 0, and the title says 12, because it counts what was kept, not the limit.
    const QStringList last = body.mid(std::max<qsizetype>(0, body.size() - most));
    lines << u"--- %1 (last %2 lines) ---"_s.arg(title).arg(last.size()) << last;
}

QString reasonsLine(const std::optional<QJsonObject>& readiness,
                    const std::optional<DiagnosticsStatus::Verdict>& verdict) {
    QStringList codes;
    if (readiness) { // the document's verdict, even without reasons, wins over the status's
        // A reason may be an object with a code or a bare value. An entry without a code stays in
        // the list and becomes "unknown" below, so the number of reasons is kept.
        for (const QJsonValue& reason : readiness->value("reasons"_L1).toArray())
            codes << textOf(reason.isObject() ? reason.toObject().value("code"_L1) : reason);
    } else if (verdict) {
        codes = verdict->reasonCodes;
    }
    for (QString& code : codes)
        code = orUnknown(code);
    return u"Reasons: "_s + (codes.isEmpty() ? u"none"_s : codes.join(u", "_s));
}

void addAudioInputs(QStringList& lines, const QJsonArray& devices, bool answered) {
    // An empty list proves that there are no inputs only when the service answered; otherwise
    // nothing is known about them.
    if (devices.isEmpty()) {
        lines << u"Audio inputs seen: "_s + (answered ? u"none"_s : u"unknown"_s);
        return;
    }
    lines << u"Audio inputs seen:"_s;
    for (const QJsonValue& device : devices) {
        if (!device.isObject())
            continue;
        const QJsonObject input = device.toObject();
        // Both texts go into one arg() call, which fills the places in a single pass. Chained
        // calls would let a "%2" inside a device name take the channel count.
        lines << u"  - %1 (%2 channels)"_s.arg(
            orUnknown(textOf(input.value("name"_L1))),
            firstGiven(textOf(input.value("channels"_L1)), u"?"_s));
    }
}

QString restartsLine(int appCount, const QJsonValue& serviceCount) {
    QString line = u"Tessil service restarts: "_s + QString::number(appCount);
    if (serviceCount.isDouble()) {
        // The service's count is shown only where it differs from the app's: 3 against 5 adds
        // "(service count: 5)", 3 against 3.7 adds nothing. The 'f' format with no decimals keeps
        // a large count out of exponent form.
        const double whole = std::trunc(serviceCount.toDouble());
        if (whole != appCount)
            line += u" (service count: %1)"_s.arg(QString::number(whole, 'f', 0));
    }
    return line;
}
} // namespace

QStringList unreadableMembers(const QJsonObject& document) {
    QStringList unread;
    for (const Kind& kind : kinds)
        if (wrongKind(document.value(kind.key), kind))
            unread << u"\"%1\" is not %2"_s.arg(kind.key, kind.name);
    return unread;
}

QString buildDiagnostics(const DiagnosticsInputs& in) {
    // Without a document an empty object stands in, so each lookup below gives an empty text and
    // falls back without a check of its own.
    const QJsonObject document = readable(in.document.value_or(QJsonObject()));
    const auto member = [&document](QLatin1StringView key) { return textOf(document.value(key)); };
    const std::optional<QJsonObject> readiness = jsonObject(document, u"readiness"_s);
    const std::optional<DiagnosticsStatus::Verdict> verdict =
        in.status ? in.status->readiness : std::nullopt;
    const QJsonObject permissions = document.value("permissions"_L1).toObject();

    QStringList lines{u"Tessil diagnostics"_s,
                      u"Time: "_s + in.now.toUTC().toString(Qt::ISODateWithMs)};
    if (!in.document)
        lines << u"The Tessil service did not answer for diagnostics ("_s +
                     firstGiven(in.error.value_or(QString()), u"no answer"_s) +
                     u"). Below is what the app itself knows."_s;
    // Takes the original document, since the filtered one no longer has the members to be named.
    if (const QStringList unread = unreadableMembers(in.document.value_or(QJsonObject()));
        !unread.isEmpty())
        lines << u"Could not read all of the service's diagnostics: %1. Their lines are left "
                 "out."_s.arg(unread.join(u"; "_s));
    lines << u"App version: "_s + orUnknown(in.appVersion);
    // Three steps: the document's version, the status's version when there is a status, then
    // "unknown".
    lines << u"Service version: "_s +
                 orUnknown(
                     firstGiven(member("version"_L1), in.status ? in.status->version : QString()));
    const QString serviceOs = member("macos"_L1);
    lines << in.labels.system + u": "_s + orUnknown(in.osVersion) +
                 (serviceOs.isEmpty() ? QString() : u" (service reports %1)"_s.arg(serviceOs));
    lines << in.labels.processor + u": "_s + orUnknown(member("chip"_L1));

    // Each of state and headline comes from the document when it has it, else from the status.
    const auto readinessText = [&readiness](QLatin1StringView key) {
        return readiness ? textOf(readiness->value(key)) : QString();
    };
    // State and headline fall back separately, so one line can join the document's state with the
    // status's headline. The reason codes below do not mix: a readiness object in the document
    // settles them alone.
    const QString state =
        firstGiven(readinessText("state"_L1), verdict ? verdict->state : QString());
    const QString headline =
        firstGiven(readinessText("headline"_L1), verdict ? verdict->headline : QString());
    lines << u"Readiness: "_s + orUnknown(state) +
                 (headline.isEmpty() ? QString() : u" \u2014 "_s + headline);
    lines << reasonsLine(readiness, verdict);

    lines << u"Microphone: "_s + orUnknown(firstGiven(textOf(permissions.value("microphone"_L1)),
                                                      in.micStatus.value_or(QString())));
    if (in.labels.localNetwork)
        lines << u"Local Network: "_s + orUnknown(textOf(permissions.value("local_network"_L1)));
    addAudioInputs(lines, document.value("audio_devices"_L1).toArray(), in.document.has_value());
    lines << restartsLine(in.workerRestarts, document.value("worker_restarts"_L1));
    if (const QString error = member("last_worker_error"_L1); !error.isEmpty())
        lines << u"Last service error: "_s + error;

    lines << QString();
    addSection(lines, u"App log"_s, in.appLog, logLines);
    lines << QString();
    QStringList serviceLog;
    // Entries that are not strings are printed as their JSON or number text rather than dropped.
    for (const QJsonValue& line : document.value("log_tail"_L1).toArray())
        serviceLog << textOf(line);
    addSection(lines, u"Tessil service log"_s, serviceLog, logLines);
    // The error output is added only when the service gave no document, as a clue to why.
    if (!in.document && !in.serviceErrorTail.isEmpty()) {
        lines << QString();
        addSection(lines, u"Tessil service error output"_s, in.serviceErrorTail, errorOutputLines);
    }
    // Text from outside keeps to its line and reaches a terminal or the clipboard as characters.
    for (QString& line : lines)
        line = visibleControls(line);
    // Joined after the escaping, so that the line breaks between the lines are not treated as
    // controls from outside.
    return lines.join(u'\n');
}
