/*
 * Answers discovery requests and console lookups from one fixed list, filled by the constructor
 * and left unchanged afterwards. The /discover handler picks the entries that match the scan, logs
 * the count and returns an answer that falls due after a simulated wait. The find and boardChoices
 * methods read the same list for the rest of the service, keyed by the kind string.
 */
#include "console_catalog.h"

#include "request_fields.h"
#include "router.h"
#include "service_log.h"

#include <QJsonArray>

namespace {
// Upper limit in seconds for the simulated wait, whatever timeout_s asks for.
constexpr double longestScanS = 1.5;

QList<KnownConsole> madeUpConsoles() {
    return {
        {"sim", "127.0.0.1", "Demo board", "Demo board", "demo", "", "Tessil Demo Board", 16, true,
         false},
        {"sim-yamaha", "127.0.0.1", "Simulated QL5", "QL5", "V5.81", "yamaha-rcp",
         "Tessil Demo Board", 16, true, false},
        {"ip:192.168.1.201", "192.168.1.201", "FOH QL5", "QL5", "V5.81", "yamaha-rcp",
         "Yamaha QL USB", 32, true, true},
        {"ip:192.168.1.202", "192.168.1.202", "Monitors CL1", "CL1", "V5.10", "yamaha-rcp",
         "Yamaha CL USB", 32, false, true},
        {"ip:192.168.1.40", "192.168.1.40", "Youth room X32", "X32 Compact", "4.06", "x32", "X-USB",
         32, false, false},
    };
}
} // namespace

QJsonObject KnownConsole::toJson() const {
    return {{"console", kind},      {"ip", ip},        {"name", name}, {"model", model},
            {"firmware", firmware}, {"family", family}};
}

ConsoleCatalog::ConsoleCatalog(ServiceLog& log, std::optional<milliseconds> scanTime)
    : log_(log), scanTime_(scanTime), consoles_(madeUpConsoles()) {}

void ConsoleCatalog::addRoutes(Router& router) {
    router.post("/discover", [this](const QJsonObject& body) {
        const double timeoutS = optionalNumber(body, "timeout_s", 0, 60).value_or(3.0);
        const QStringList hints = textList(body, "hints");
        const bool yamaha = optionalBool(body, "yamaha").value_or(false);
        QJsonArray found;
        for (const KnownConsole& console : consoles_) {
            const bool network = console.kind.startsWith("ip:");
            if (network && (console.yamahaScanOnly == yamaha || hints.contains(console.ip)))
                found.append(console.toJson());
        }
        log_.write(QStringLiteral("discovery (simulated%1): %2 console(s)")
                       .arg(yamaha ? ", Yamaha" : "")
                       .arg(found.size()));
        const QJsonObject result{
            {"consoles", found}, {"hints", QJsonArray::fromStringList(hints)}, {"simulated", true}};
        // A configured scan time wins over the request. Otherwise a timeout_s of 0.5 waits 500 ms,
        // and the default 3.0 is cut to 1500 ms.
        const auto wait =
            scanTime_.value_or(milliseconds(qint64(std::min(timeoutS, longestScanS) * 1000)));
        // The result is captured by value because the answer is made after this handler has
        // returned.
        return Answer(wait, [result] { return HttpReply::json(200, result); });
    });
}

// Matches the whole kind exactly and gives null when none fits. The pointer leads into consoles_,
// so it must not outlive the catalog.
const KnownConsole* ConsoleCatalog::find(const QString& kind) const {
    for (const KnownConsole& console : consoles_)
        if (console.kind == kind)
            return &console;
    return nullptr;
}

QList<QJsonObject> ConsoleCatalog::boardChoices() const {
    QList<QJsonObject> choices;
    for (const KnownConsole& console : consoles_) {
        if (console.kind == "sim")
            choices.append({{"console", console.kind}, {"label", console.name}});
        else if (console.kind.startsWith("ip:"))
            choices.append({{"console", console.kind},
                            {"label", QStringLiteral("%1 (%2)").arg(console.name, console.ip)}});
    }
    return choices;
}
