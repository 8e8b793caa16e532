#pragma once

#include "worker/json_record.h"
#include "worker/records.h"
#include "worker/schedule.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// One console of a discovery answer.
class FoundConsole : public JsonRecord {
public:
    using JsonRecord::JsonRecord;
    // Each in its text form; empty when absent.
    QString ip() const;
    QString name() const;
    QString model() const;
    QString firmware() const;
    QString family() const;
    // The name as sent, or "Console" when it is missing or blank.
    QString title() const;
    // "{model} · firmware {firmware} · {ip}", leaving out what is missing.
    QString subtitle() const;
};

// A host name or an IP address, as the console address may be typed.
bool isConsoleAddress(const QString& text);

enum class ConsoleKind { sim, ip };

// What the setup wizard holds while it is shown, and the rules over it; no widgets, no service.
struct FirstRunModel {
    static inline const QString manual = QStringLiteral("manual");
    static inline const QString sim = QStringLiteral("sim");

    int page = 0;
    bool termsAccepted = false;
    QString campusName;
    std::shared_ptr<ServiceSchedule> schedule = std::make_shared<ServiceSchedule>();
    bool noRehearsal = false;
    QList<ScheduleBlock> keptLong; // long blocks the operator chose to keep
    QString consoleAddress = QStringLiteral("192.168.1.201");
    ConsoleKind kind = ConsoleKind::sim;
    std::optional<QString> chosenAddress;
    QList<FoundConsole> found;
    bool scanned = false;
    bool scanning = false;
    bool yamahaScanned = false;
    bool checkingReach = false;
    bool reachFailure = false;
    std::optional<FoundConsole> matched;
    bool connecting = false;
    std::optional<QString> error;
    std::optional<QString> errorDetails; // the longer text behind the error, when there is one
    std::optional<AiConnection> connection;
    bool linkCopied = false;
    bool openByItself = true;

    bool consoleBusy() const { return checkingReach || connecting; }
    bool scheduleOk() const;
    bool campusOk() const;
    QString address() const { return consoleAddress.trimmed(); }
    // The typed address can be sent: the simulator needs none.
    bool addressOk() const;
    // "sim", or "ip:" and the address.
    QString consoleValue() const;
    // The done page's line about the console.
    QString consoleLine() const;
    // The choice shown selected: "sim", a found console's address, or "manual".
    QString selected() const;
    QString link() const { return connection ? connection->settingsUiUrl() : QString(); }

    void choose(const QString& value);
    void typeAddress(const QString& text);
    // A general scan's answer replaces the rows; a Yamaha scan's adds the new ones.
    void takeScan(const QJsonObject& answer);
    void addYamahaScan(const QJsonObject& answer);
    // A Yamaha scan found none of the Yamaha family.
    bool noYamaha() const;
    // The first row of the answer for the typed address.
    std::optional<FoundConsole> answering(const QJsonObject& answer) const;
};
