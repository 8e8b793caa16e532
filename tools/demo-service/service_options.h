#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

using std::chrono::milliseconds;

// The command line: what the app passes, a few demo settings, and the fault switches with which
// tests make the service misbehave.
struct ServiceOptions {
    QString configPath; // empty: the demo state lives in memory only
    quint16 controlPort = 0;
    bool exitWithParent = false;
    bool termsBump = false;
    bool setUp = false; // start as a church already set up on the demo board
    int applyTtlS = 900;
    std::optional<milliseconds> scanTime;   // none: as long as the request allows, up to 1.5 s
    std::optional<milliseconds> levelsTime; // none: the seconds the request asks for

    std::optional<milliseconds> exitAfter;
    int exitCode = 1;
    QString exitLine;
    std::optional<int> exitBeforeAnnounce;
    milliseconds announceAfter{0};
    bool chatter = false;
    bool badAnnounce = false;
    bool printToken = false;
    std::optional<int> longLine; // bytes
    bool ignoreTerm = false;
    bool spawnHelper = false;
    bool spawnDetached = false;
    milliseconds statusDelay{0};
    bool statusHang = false;
    QSet<QString> badJsonPaths;
    QSet<QString> html500Paths;
    QStringList wrongKindDiagnostics; // members of GET /diagnostics answered as a text

    QStringList ignored; // unknown options, accepted so that other leading arguments do no harm
};

// Reads the arguments, each fault switch falling back to TESSIL_DEMO_<OPTION> in the environment.
// Prints the help and exits for --help; throws std::invalid_argument for unusable values.
ServiceOptions parseOptions(const QStringList& arguments);
