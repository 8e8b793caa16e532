// A reply as it arrives from the service or the cloud account, then every reader and wording
// over whatever in it parses. Input: a status byte, a byte with the shape (bit 0) and the length
// of the content type (bits 1-7), the content type, then the body.

#include "fuzz_support.h"
#include "net/http_exchange.h"
#include "wording/language.h"
#include "worker/cloud_records.h"
#include "worker/errors.h"
#include "worker/models.h"
#include "worker/readiness.h"
#include "worker/records.h"
#include "worker/schedule.h"
#include "worker/seat_client.h"
#include "worker/seat_error.h"
#include "worker/worker_client.h"

#include <QJsonArray>
#include <array>
#include <cstdint>

namespace {

// Each side of every boundary the readers draw: success, redirect, refusal, client and server.
constexpr std::array<int, 16> statuses = {200, 201, 204, 299, 300, 302, 399, 400,
                                          401, 403, 404, 409, 499, 500, 503, 599};
// Nested objects read per input, so that a wide document does not slow every run.
constexpr qsizetype maxObjects = 64;

// The wordings need a value, so an absent time ends here. Both relative ones are measured against
// fuzzNow().
void readTime(const std::optional<QDateTime>& time) {
    if (!time)
        return;
    keep(agoText(*time, fuzzNow()));
    keep(sinceText(*time, fuzzNow()));
    keep(dateTimeText(*time));
}

void readFix(const ReadinessFix& fix) {
    keep(fix.label());
    keep(fix.action());
    keep(fix.steps());
    keep(fix.url());
    for (const BoardChoice& choice : fix.choices()) {
        // Unlike shownName(), which is only read, an empty console fails the run.
        require(!choice.console.isEmpty(), "a board choice has a console");
        keep(choice.shownName());
    }
}

void readReason(const ReadinessReason& reason) {
    keep(reason.code());
    keep(reason.text());
    readFix(reason.fix());
    // steps() in readFix may be empty without complaint; shownSteps() may not, whatever object the
    // reason was built from.
    require(!reason.shownSteps().isEmpty(), "a reason shows at least one step");
}

void readReadiness(const Readiness& readiness) {
    // Each flag counts as 0 or 1, so a sum of 2 means two states claimed at once. A sum of 0
    // passes, since an arbitrary object need not name a state.
    require(int(readiness.armed()) + int(readiness.notArmed()) + int(readiness.checking()) <= 1,
            "one readiness state at a time");
    keep(readiness.state());
    keep(readiness.nextWhen());
    keep(readiness.headline());
    keep(readiness.listening());
    // Notices are joined to the reasons so that they meet the same demand for at least one shown
    // step.
    for (const ReadinessReason& reason : readiness.reasons() + readiness.notices())
        readReason(reason);
}

// Takes the raw object rather than a parsed schedule because nextTimeLine reads the JSON itself.
void readSchedule(const QJsonObject& json) {
    const ServiceSchedule schedule = ServiceSchedule::fromJson(json);
    // The comparison is between two parsed schedules, not with the incoming JSON: the input may
    // hold members that parsing drops, but what was parsed must survive toJson and fromJson
    // unchanged.
    require(ServiceSchedule::fromJson(schedule.toJson()) == schedule,
            "a schedule reads back as it was written");
    keep(hasService(schedule));
    keep(hasPractice(schedule));
    for (const LongBlock& block : longBlocks(schedule))
        keep(block.warning + block.hours);
    for (const ScheduleBlock& block : schedule.blocks) {
        keep(blockName(block));
        keep(dayName(block.day));
        keep(clockLabel(block.start));
        keep(clockLabel(block.end));
        keep(parseTypedTime(block.start));
    }
    keep(nextTimeLine(json));
}

void readStatus(const TessilStatus& status) {
    keep(status.ready());
    keep(status.needsSetup());
    keep(status.version());
    keep(status.termsCurrent());
    keep(status.terms());
    keep(status.termsVersion());
    keep(status.updateChannel());
    keep(status.arming());
    keep(status.cloud());
    keep(status.capture());
    keep(status.ratingOffer());
    keep(status.canApply());
    const int ttl = status.applyTtlMinutes();
    // longestControlS counts seconds and ttl counts minutes, hence the division. Both ends of the
    // range are allowed, and the check comes before controlModeSpan words the value.
    require(ttl >= 0 && ttl <= longestControlS / 60, "Control Mode lasts 0 to 24 hours");
    keep(controlModeSpan(ttl));
    keep(status.cloudAlive());
    readTime(status.onlineSince());
    keep(status.captureActive());
    keep(status.alertEmail());
    keep(status.operatorName());
    keep(status.campusSlug());
    keep(status.campusIsProduction());
    keep(status.termsUrl());
    keep(status.room().json());
    keep(status.scheduleTz());
    keep(status.calvioBoard());
    keep(status.isDemoBoard());
    keep(capitalized(status.consoleLabel()));
    keep(modeLabel(status.mode()));
    keep(modeChip(status));
    keep(modeChip(status, status.applyRemainingS() - 1)); // a second later, counted here
    keep(clockLeft(status.applyRemainingS()));
    keep(boardName(status));
    const StatusSummary summary = StatusSummary::of(status);
    // Fails in both directions: all good with a line showing, or not all good with nothing to show
    // for it.
    require(summary.allGood == summary.lines.isEmpty(), "all good exactly when no line shows");
    if (const std::optional<Readiness> readiness = status.readiness())
        readReadiness(*readiness);
    readSchedule(status.schedule());
}

void readConnection(const ConnectionIdentity& connection) {
    readTime(connection.createdAt());
    readTime(connection.firstConnectedAt());
    readTime(connection.lastActiveAt());
    keep(connection.neverUsed());
    keep(connectionWhenLine(connection, fuzzNow()));
}

void readCloudRecords(const QJsonObject& json) {
    const Membership membership(json);
    keep(membership.campusId());
    keep(membership.campusSlug());
    keep(membership.campusName());
    keep(membership.seatActive());
    keep(membership.isOwner());
    const JoinRequest request(json);
    keep(request.requestId());
    keep(request.status());
    keep(request.church());
    keep(request.message());
}

// Every record reader over one object: a member of any reply may be any record.
void readRecords(const QJsonObject& json) {
    // The same object goes to each reader with no check of its kind, so the readers must cope with
    // members that are missing or of another type.
    readStatus(TessilStatus(json));
    readReadiness(Readiness(json));
    readReason(ReadinessReason(json));
    readSchedule(json);
    readConnection(ConnectionIdentity(json));
    readCloudRecords(json);
}

// The document and the objects nested in it, breadth first, up to maxObjects.
QList<QJsonObject> objectsIn(const QJsonObject& document) {
    QList<QJsonObject> objects{document};
    QList<QJsonValue> pending;
    // An object goes into both lists, once as a record to read and once to have its members
    // visited. An array is only queued for its elements, and plain values are dropped.
    const auto visit = [&](const QJsonValue& value) {
        if (value.isObject())
            objects.append(value.toObject());
        if (value.isObject() || value.isArray())
            pending.append(value);
    };
    for (const QJsonValue& member : document)
        visit(member);
    while (!pending.isEmpty() && objects.size() < maxObjects) {
        const QJsonValue value = pending.takeFirst();
        if (value.isArray()) {
            for (const QJsonValue& element : value.toArray())
                visit(element);
        } else {
            for (const QJsonValue& member : value.toObject())
                visit(member);
        }
    }
    // The loop tests the limit between containers, not within one, so a wide container can
    // overshoot it. A document whose only member is an array of 100 objects gives 101 entries, cut
    // here to the document and the first 63 elements.
    return objects.mid(0, maxObjects);
}

void readAll(const QJsonObject& document) {
    for (const QJsonObject& object : objectsIn(document))
        readRecords(object);
}

// Call it from inside a handler, as std::current_exception() is null elsewhere. The error is
// worded both with and without a sentence supplied by the caller.
void wordError(std::exception_ptr error) {
    keep(humanizeError(error));
    keep(humanizeError(error, QStringLiteral("Couldn't save the schedule.")));
}

// readReply either returns a document, which goes through the record readers, or throws. Handlers
// are tried in order, so a TessilRefused meets the 403 check first; an exception of a type not
// caught here escapes and ends the run.
void readServiceReply(int status, const QString& text, WorkerClient::Shape shape) {
    try {
        const QJsonObject document = HttpWorkerClient::readReply(status, text, shape);
        // Reached only when readReply did not throw: 299 may get here, 300 must not.
        require(status < 300, "only a success status yields a document");
        readAll(document);
    } catch (const TessilRefused&) {
        // Holds one way only: a 403 may also arrive as a TessilError, which the next handler
        // accepts if it carries that status.
        require(status == 403, "a refusal comes with 403");
        wordError(std::current_exception());
    } catch (const TessilError& error) {
        require(error.status() == status, "an error keeps its status");
        wordError(std::current_exception());
    }
}

void readCloudAnswer(int status, const QString& text) {
    try {
        const QJsonObject answer = HttpSeatClient::readAnswer(status, text);
        // The bound is 400 here against 300 in readServiceReply, so 300, 302 and 399 may yield an
        // answer.
        require(status < 400, "only a success status yields an answer");
        readAll(answer);
    } catch (const SeatError& error) {
        require(error.status() == status, "an error keeps its status");
        wordError(std::current_exception());
    } catch (const TextError&) { // an unreadable answer
        // No status is compared for this type; the error only has to be worded.
        wordError(std::current_exception());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both header bytes are read below, and size - 2 is unsigned and would wrap for a shorter
    // input. Exactly two bytes give an empty content type and an empty body.
    if (size < 2)
        return 0;
    // The remainder keeps any byte inside the table: 18 % 16 is 2, which picks 204.
    const int status = statuses[data[0] % statuses.size()];
    const auto shape = data[1] & 1 ? WorkerClient::Shape::status : WorkerClient::Shape::document;
    // The length is capped at the bytes that remain. For example, 21 in data[1] sets bit 0, so the
    // shape is status, and asks for 21 >> 1 = 10 type bytes; an input of 8 bytes has only 6 left,
    // so the type takes them and the body is empty.
    const std::size_t typeLength = std::min<std::size_t>(data[1] >> 1, size - 2);
    const auto* bytes = reinterpret_cast<const char*>(data);
    const QByteArray contentType(bytes + 2, qsizetype(typeLength));
    const QByteArray body(bytes + 2 + typeLength, qsizetype(size - 2 - typeLength));

    // Decoded once, so that the service's reader and the cloud account's get the same status and
    // text from one input.
    const QString text = decodeBody(body, contentType);
    readServiceReply(status, text, shape);
    readCloudAnswer(status, text);
    return 0;
}
