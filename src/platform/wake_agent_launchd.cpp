/*
 * Writes launchd property lists as text and drives launchctl to load and unload them in the
 * logged-in user's GUI domain. Both agents run the same shell line and differ only in their own
 * keys: the wake agent has calendar times, the login agent runs as soon as it is loaded. _begin()
 * must finish before _unload() or _load(), since both build their launchctl target from the uid_
 * it stores. _load() hands launchctl the path from _plistPath(), so that file has to be on disk by
 * then.
 */
#include "platform/wake_agent_launchd.h"

#include "base/errors.h"
#include "platform/user_files.h"

namespace {

const QString launchctl = QStringLiteral("/bin/launchctl");

// The same for both agents: open the application hidden unless it already runs.
const QString reopenLine =
    QStringLiteral(R"sh([ -n "$(/usr/bin/lsappinfo find bundleid=com.velquor.tessil)" ] || )sh"
                   R"sh(exec /usr/bin/open -gj -b com.velquor.tessil --args --background)sh");

// The ampersand goes first: replaced last, it would escape again the entities the other two had
// just written.
QString xmlEscaped(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

QString xmlString(const QString& text) {
    return QStringLiteral("<string>%1</string>").arg(xmlEscaped(text));
}

QString tabs(int n, const QString& line) {
    return QString(n, QLatin1Char('\t')) + line;
}

} // namespace

// ownLines go in as they are, after ProgramArguments and inside the same dict, so they must be
// whole key and value pairs, already escaped and indented.
QByteArray agentPlist(const QString& label, const QStringList& ownLines) {
    checkAgentLabel(label);
    QStringList lines = {
        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"),
        QStringLiteral(R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" )"
                       R"("http://www.apple.com/DTDs/PropertyList-1.0.dtd">)"),
        QStringLiteral(R"(<plist version="1.0">)"),
        QStringLiteral("<dict>"),
        tabs(1, QStringLiteral("<key>Label</key>")),
        tabs(1, xmlString(label)),
        tabs(1, QStringLiteral("<key>ProgramArguments</key>")),
        tabs(1, QStringLiteral("<array>")),
        tabs(2, xmlString(QStringLiteral("/bin/sh"))),
        tabs(2, xmlString(QStringLiteral("-c"))),
        tabs(2, xmlString(reopenLine)),
        tabs(1, QStringLiteral("</array>")),
    };
    lines << ownLines << QStringLiteral("</dict>") << QStringLiteral("</plist>");
    return agentFileText(lines);
}

QByteArray wakeAgentPlist(const QList<WakeTime>& times) {
    QStringList lines = {tabs(1, QStringLiteral("<key>StartCalendarInterval</key>")),
                         tabs(1, QStringLiteral("<array>"))};
    const auto entry = [](const QString& key, int value) {
        return QStringList{tabs(3, QStringLiteral("<key>%1</key>").arg(key)),
                           tabs(3, QStringLiteral("<integer>%1</integer>").arg(value))};
    };
    for (const WakeTime& time : times) {
        lines << tabs(2, QStringLiteral("<dict>"));
        // WakeTime(0, 8:30) gives Weekday 0, Hour 8 and Minute 30; launchd also counts Sunday as
        // 0, so the number needs no change.
        lines << entry(QStringLiteral("Weekday"), time.weekday)
              << entry(QStringLiteral("Hour"), time.hour)
              << entry(QStringLiteral("Minute"), time.minute);
        lines << tabs(2, QStringLiteral("</dict>"));
    }
    // RunAtLoad is false so that loading the agent does not itself open the application.
    lines << tabs(1, QStringLiteral("</array>")) << tabs(1, QStringLiteral("<key>RunAtLoad</key>"))
          << tabs(1, QStringLiteral("<false/>"));
    return agentPlist(wakeLabel, lines);
}

QByteArray loginAgentPlist() {
    // With RunAtLoad true the shell line runs on _load() as well as at login; its check keeps that
    // from opening a running application again.
    return agentPlist(loginLabel, {tabs(1, QStringLiteral("<key>RunAtLoad</key>")),
                                   tabs(1, QStringLiteral("<true/>"))});
}

QString LaunchdWakeAgent::agentsFolder() const {
    return userHome(environment()) + QStringLiteral("/Library/LaunchAgents");
}

QString LaunchdWakeAgent::_plistPath(const QString& label) const {
    return QStringLiteral("%1/%2.plist").arg(agentsFolder(), label);
}

QCoro::Task<> LaunchdWakeAgent::_begin() {
    auto run = _run(QStringLiteral("/usr/bin/id"), QStringList{QStringLiteral("-u")});
    const ProcessResult id = co_await std::move(run);
    // The output ends in a line break, which would otherwise end up inside a target such as
    // gui/501.
    uid_ = id.output.trimmed();
    if (id.exitCode != 0 || uid_.isEmpty())
        throw TextError(QStringLiteral("no user id (id -u exit %1)").arg(id.exitCode));
}

QCoro::Task<> LaunchdWakeAgent::_unload(QString label) {
    auto run = _run(launchctl, QStringList{QStringLiteral("bootout"),
                                           QStringLiteral("gui/%1/%2").arg(uid_, label)});
    // The exit code is dropped: bootout fails for a label that is not loaded, and that is the
    // state wanted here.
    co_await std::move(run);
}

QCoro::Task<WakeAgent::Loaded> LaunchdWakeAgent::_load(QString label) {
    const QStringList arguments = {QStringLiteral("bootstrap"), QStringLiteral("gui/") + uid_,
                                   _plistPath(label)};
    auto run = _run(launchctl, arguments);
    const ProcessResult result = co_await std::move(run);
    co_return Loaded{result.exitCode,
                     result.exitCode == 0 ? QString() : failureText(launchctl, arguments, result)};
}

WakeAgent::Files LaunchdWakeAgent::_wakeFiles(const QList<WakeTime>& times) const {
    return {{_plistPath(wakeLabel), wakeAgentPlist(times)}};
}

WakeAgent::Files LaunchdWakeAgent::_loginFiles() const {
    return {{_plistPath(loginLabel), loginAgentPlist()}};
}

QStringList LaunchdWakeAgent::_paths(const QString& label) const {
    return {_plistPath(label)};
}
