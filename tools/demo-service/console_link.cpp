/*
 * Keeps the chosen console's kind in the shared demo state and derives everything else from it on
 * request. Choosing checks the kind against the catalog or the address rules, stores it and starts
 * a short connecting period. The reported state then follows from the clock and from whether the
 * catalog knows the kind.
 */
#include "console_link.h"

#include "base/clock.h"
#include "console_catalog.h"
#include "demo_state.h"
#include "request_fields.h"
#include "router.h"
#include "service_log.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {
constexpr int connectS = 2;

// An IP address, or a host name: labels of letters, digits and hyphens, not all digits.
bool isAddress(const QString& text) {
    static const QRegularExpression hostName(
        QStringLiteral("^(?=.{1,253}$)(?![0-9.]+$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "\\.)*[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.?$"));
    return !QHostAddress(text).isNull() || hostName.match(text).hasMatch();
}
} // namespace

ConsoleLink::ConsoleLink(DemoState& state, const ConsoleCatalog& catalog, Clock& clock,
                         ServiceLog& log)
    : state_(state), catalog_(catalog), clock_(clock), log_(log) {}

void ConsoleLink::addRoutes(Router& router) {
    router.post("/console", [this](const QJsonObject& body) {
        choose(requiredText(body, "console").trimmed());
        return QJsonObject{{"ok", true}, {"console", console()}, {"state", state()}};
    });
}

void ConsoleLink::choose(const QString& kind) {
    const bool address = kind.startsWith("ip:") && isAddress(kind.mid(3));
    if (!catalog_.find(kind) && !address)
        throw BadRequest(
            QStringLiteral("no console \"%1\": use sim, sim-yamaha or ip:ADDRESS").arg(kind));
    state_.set("console", kind);
    // Has to follow the set above, since isDemoBoard reads the stored kind back. An invalid time
    // means no connecting period, so the demo boards are ready at once.
    connectingUntil_ = isDemoBoard() ? QDateTime() : clock_.now().addSecs(connectS);
    log_.write(QStringLiteral("console chosen: %1").arg(kind));
}

QString ConsoleLink::kind() const {
    return state_.value("console").toString("sim");
}

const KnownConsole* ConsoleLink::known() const {
    return catalog_.find(kind());
}

bool ConsoleLink::isDemoBoard() const {
    return kind() == "sim" || kind() == "sim-yamaha";
}

// Any network address, known or not, is "connecting" for the first 2 seconds; only then does the
// catalog decide. The deadline lives in memory alone, so a kind already stored at startup skips
// that period.
QString ConsoleLink::state() const {
    if (connectingUntil_.isValid() && clock_.now() < connectingUntil_)
        return "connecting";
    return known() ? "ready" : "reconnecting";
}

QJsonObject ConsoleLink::console() const {
    if (const KnownConsole* console = known())
        return console->toJson();
    return {{"console", kind()}, {"ip", kind().mid(3)}};
}
