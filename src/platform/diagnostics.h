#pragma once

#include "net/errors.h"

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

// Everything one report is made of.
struct DiagnosticsInputs {
    QStringList appLog; // the app log's tail, already redacted line by line
    QDateTime now;
    QString osVersion; // the app's own operating system version string
    std::optional<QString> micStatus;
    int workerRestarts = 0;
    std::optional<QJsonObject> document; // the service's own diagnostics, none when it gave none
    std::optional<QString> error;        // why there is no document
    QStringList serviceErrorTail;
    std::optional<DiagnosticsStatus> status;
};

// A diagnostics document with a member of the wrong kind: there is no report to lay out.
class MalformedDiagnostics : public TextError {
public:
    using TextError::TextError;
};

// The plain-text report, one fact per line, before redaction. Throws MalformedDiagnostics.
QString buildDiagnostics(const DiagnosticsInputs& inputs);
