/*
 * Turns the argument list and the TESSIL_DEMO_ variables into one ServiceOptions value. Building a
 * Switch registers its option with the parser, so the switches come before parse(), and their
 * values are read after it. The command line wins over the environment, and a value that is absent
 * from both leaves the default in ServiceOptions standing. Unknown options are collected instead
 * of refused, while numbers out of range throw std::invalid_argument.
 */
#include "service_options.h"

#include <QCommandLineParser>
#include <stdexcept>

namespace {
const char* const description =
    "A stand-in for the Tessil local service. It answers the control interface on 127.0.0.1\n"
    "with a believable demo board, so that Tessil can be run for real in demos and tests.\n"
    "It never sends network traffic: console discovery is simulated.\n"
    "\n"
    "Tessil starts it as:\n"
    "  tessil-demo-service [args] --config PATH worker --control-port 0 --exit-with-parent\n"
    "It prints {\"event\":\"control\",\"url\":...,\"token\":...} on stdout and writes\n"
    "$HOME/.config/velquor-tessil/control.json. With --config, what it learns (setup,\n"
    "schedule, connections, settings) is kept in demo-state.json beside PATH.\n"
    "\n"
    "Every option from --terms-bump on can also be set in the environment as\n"
    "TESSIL_DEMO_<OPTION>, e.g. TESSIL_DEMO_STATUS_DELAY=5000 or TESSIL_DEMO_CHATTER=1;\n"
    "repeatable options take a comma-separated list there.";

// An option with its environment fallback.
class Switch {
public:
    // Without a valueName the option is a plain on/off flag; with one it takes a value. The parser
    // keeps its own copy and is later asked by option_, so the methods below must be given the
    // same parser.
    Switch(QCommandLineParser& parser, const QString& name, const QString& help,
           const QString& valueName = {})
        : option_(name, help, valueName) {
        parser.addOption(option_);
    }
    // names().first() has no leading dashes, so "status-delay" becomes TESSIL_DEMO_STATUS_DELAY.
    QString envName() const {
        return "TESSIL_DEMO_" + option_.names().first().toUpper().replace('-', '_');
    }
    // A variable that exists but is empty counts as set here. For a numeric switch this means that
    // number() runs and throws, since empty text is no number.
    bool isSet(const QCommandLineParser& parser) const {
        return parser.isSet(option_) || qEnvironmentVariableIsSet(envName().toLatin1());
    }
    // The command line can switch a flag on but not off. In the environment, empty and "0" mean
    // off and other text means on, so TESSIL_DEMO_CHATTER=false switches chatter on.
    bool flag(const QCommandLineParser& parser) const {
        if (parser.isSet(option_))
            return true;
        const QString value = qEnvironmentVariable(envName().toLatin1());
        return !value.isEmpty() && value != "0";
    }
    // For an option given twice, the parser returns the last value.
    QString value(const QCommandLineParser& parser) const {
        return parser.isSet(option_) ? parser.value(option_)
                                     : qEnvironmentVariable(envName().toLatin1());
    }
    // A list on the command line replaces the one in the environment; the two aren't joined.
    // "/status,,/people" splits into two entries, because empty parts are dropped; spaces around a
    // comma stay in the entry.
    QStringList values(const QCommandLineParser& parser) const {
        return parser.isSet(option_)
                   ? parser.values(option_)
                   : qEnvironmentVariable(envName().toLatin1()).split(',', Qt::SkipEmptyParts);
    }
    // Both bounds are included: with 0 and 255, 255 passes and 256 throws. Missing or non-numeric
    // text also throws, which is why parseOptions() asks isSet() first for options that may be
    // left out.
    int number(const QCommandLineParser& parser, int low, int high) const {
        bool ok = false;
        const int n = value(parser).toInt(&ok);
        if (!ok || n < low || n > high)
            throw std::invalid_argument(QStringLiteral("--%1 wants a whole number from %2 to %3")
                                            .arg(option_.names().first())
                                            .arg(low)
                                            .arg(high)
                                            .toStdString());
        return n;
    }

private:
    QCommandLineOption option_;
};
} // namespace

ServiceOptions parseOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(description));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("worker", "Run the service (the only command).");
    const QCommandLineOption config("config", "Configuration path; the demo state sits beside it.",
                                    "PATH");
    const QCommandLineOption port("control-port", "Port on 127.0.0.1; 0 picks a free one.", "PORT",
                                  "0");
    const QCommandLineOption withParent("exit-with-parent",
                                        "Stop when the program that started this one goes away.");
    // These three are plain options outside Switch, so the environment has no say in them.
    parser.addOptions({config, port, withParent});
    const Switch termsBump(parser, "terms-bump",
                           "Offer a newer version of the terms, so accepted terms go stale.");
    const Switch setUp(parser, "set-up",
                       "Start already set up (a demo church on the demo board, a Sunday "
                       "service) unless the state says otherwise.");
    const Switch ttl(parser, "apply-ttl-s", "Length of Control Mode in seconds (default 900).",
                     "S");
    const Switch scanMs(parser, "scan-ms",
                        "How long a simulated console scan takes (default: the request's "
                        "timeout, at most 1.5 s).",
                        "MS");
    const Switch levelsMs(parser, "levels-ms",
                          "How long a simulated level reading takes (default: the seconds "
                          "asked for).",
                          "MS");
    const Switch exitAfter(parser, "exit-after", "Fault: exit this long after starting.", "MS");
    const Switch exitCode(parser, "exit-code", "Exit code for --exit-after (default 1).", "C");
    const Switch exitLine(parser, "exit-line",
                          "Line written to stderr before a fault exit (either kind).", "TEXT");
    const Switch exitEarly(parser, "exit-before-announce",
                           "Fault: write the exit line and exit with CODE before announcing.",
                           "CODE");
    const Switch announceAfter(parser, "announce-after", "Fault: announce only after MS.", "MS");
    const Switch chatter(parser, "chatter",
                         "Print log lines and other \"{\" lines on stdout before announcing.");
    const Switch badAnnounce(parser, "bad-announce",
                             "Fault: announce a control event without a text token.");
    const Switch printToken(parser, "print-token",
                            "Fault: print the control token on stdout and stderr before "
                            "announcing.");
    const Switch longLine(parser, "long-line",
                          "Fault: write BYTES bytes to stderr without a newline first.", "BYTES");
    const Switch ignoreTerm(parser, "ignore-term", "Fault: ignore SIGTERM and POST /quit.");
    const Switch spawnHelper(parser, "spawn-helper",
                             "Start a sleeping helper process and print its process id on "
                             "stderr.");
    const Switch spawnDetached(parser, "spawn-detached",
                               "Fault: start a sleeping helper in a session of its own, orphaned "
                               "at once, and print its process id on stderr.");
    const Switch statusDelay(parser, "status-delay", "Fault: answer GET /status after MS.", "MS");
    const Switch statusHang(parser, "status-hang", "Fault: never answer GET /status.");
    const Switch badJson(parser, "bad-json", "Fault: answer PATH with invalid JSON (repeatable).",
                         "PATH");
    const Switch html500(parser, "html-500",
                         "Fault: answer PATH with a 500 HTML page (repeatable).", "PATH");
    const Switch wrongKind(parser, "diagnostics-wrong-kind",
                           "Fault: give MEMBER of GET /diagnostics as a text, whatever its kind "
                           "(repeatable).",
                           "MEMBER");

    ServiceOptions options;
    // parse() is used because process() would end the program on an unknown option. It returns
    // false for those too, so the names tell the cases apart: with no unknown names the failure is
    // something else, such as a missing value, and throws.
    if (!parser.parse(arguments)) {
        if (parser.unknownOptionNames().isEmpty())
            throw std::invalid_argument(parser.errorText().toStdString());
        options.ignored = parser.unknownOptionNames();
    }
    // parse() records help and version without acting on them. Both calls end the process, and
    // they come before the numbers are checked, so --help works next to an out-of-range number.
    if (parser.isSet("help"))
        parser.showHelp(0);
    if (parser.isSet("version"))
        parser.showVersion();

    // 86,400,000 ms, one day, which still fits in an int.
    constexpr int maxMs = 24 * 3600 * 1000;
    options.configPath = parser.value(config);
    bool portOk = false;
    const uint controlPort = parser.value(port).toUInt(&portOk);
    // The bound keeps the cast to quint16 below from wrapping: 65536 would turn into 0, which asks
    // for a free port. Without the option, the default "0" passes.
    if (!portOk || controlPort > 65535)
        throw std::invalid_argument("--control-port wants a port number");
    options.controlPort = quint16(controlPort);
    options.exitWithParent = parser.isSet(withParent);
    options.termsBump = termsBump.flag(parser);
    options.setUp = setUp.flag(parser);
    // The guard keeps the 900 from ServiceOptions when neither source names a value; number()
    // would throw on the empty text. The guarded options below work the same way.
    if (ttl.isSet(parser))
        options.applyTtlS = ttl.number(parser, 1, 24 * 3600);
    if (scanMs.isSet(parser))
        options.scanTime = milliseconds(scanMs.number(parser, 0, 60'000));
    if (levelsMs.isSet(parser))
        options.levelsTime = milliseconds(levelsMs.number(parser, 0, 60'000));
    // A given 0 is not the same as no value: the optional then holds 0 ms instead of staying
    // empty.
    if (exitAfter.isSet(parser))
        options.exitAfter = milliseconds(exitAfter.number(parser, 0, maxMs));
    if (exitCode.isSet(parser))
        options.exitCode = exitCode.number(parser, 0, 255);
    // No guard is needed for text: unset gives an empty string, the same as the default.
    options.exitLine = exitLine.value(parser);
    if (exitEarly.isSet(parser))
        options.exitBeforeAnnounce = exitEarly.number(parser, 0, 255);
    if (announceAfter.isSet(parser))
        options.announceAfter = milliseconds(announceAfter.number(parser, 0, maxMs));
    options.chatter = chatter.flag(parser);
    options.badAnnounce = badAnnounce.flag(parser);
    options.printToken = printToken.flag(parser);
    if (longLine.isSet(parser))
        options.longLine = longLine.number(parser, 1, 1'000'000'000);
    options.ignoreTerm = ignoreTerm.flag(parser);
    options.spawnHelper = spawnHelper.flag(parser);
    options.spawnDetached = spawnDetached.flag(parser);
    if (statusDelay.isSet(parser))
        options.statusDelay = milliseconds(statusDelay.number(parser, 0, maxMs));
    options.statusHang = statusHang.flag(parser);
    // The set drops duplicates, so a path given twice counts once.
    for (const QString& path : badJson.values(parser))
        options.badJsonPaths.insert(path);
    for (const QString& path : html500.values(parser))
        options.html500Paths.insert(path);
    options.wrongKindDiagnostics = wrongKind.values(parser);
    return options;
}
