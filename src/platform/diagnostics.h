#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// What the report takes from the app's last status. The status itself lives above this layer.
struct DiagnosticsStatus {
    struct Verdict {
        QString state;
        QString headline;
        QStringList reasonCodes;
    };
    QString version;
    std::optional<Verdict> readiness; // none when the status carries no verdict
};

// How the report names the system's facts; the caller words them for the platform.
struct DiagnosticsLabels {
    QString system;           // the operating system's line: "macOS"
    QString processor;        // the processor's line: "Chip"
    bool localNetwork = true; // the system has a Local Network permission to report
};

// Everything one report is made of.
struct DiagnosticsInputs {
    QStringList appLog; // the app log's tail, already redacted line by line
    QDateTime now;
    DiagnosticsLabels labels;
    QString appVersion; // the app's own, empty when it cannot be read
    QString osVersion;  // the app's own operating system version string
    std::optional<QString> micStatus;
    int workerRestarts = 0;
    std::optional<QJsonObject> document; // the service's own diagnostics, none when it gave none
    std::optional<QString> error;        // why there is no document
    QStringList serviceErrorTail;
    std::optional<DiagnosticsStatus> status;
};

// The members of the service's diagnostics that are not of the kind the report reads, each in a
// few words ("\"log_tail\" is not a list"); the report leaves them out.
QStringList unreadableMembers(const QJsonObject& document);

// The plain-text report, one fact per line (controls from outside escaped), before redaction. A
// member of the wrong kind costs only its own lines, and the report names it.
QString buildDiagnostics(const DiagnosticsInputs& inputs);
