/*
 * Reduces the command line to one action and words the usage and error texts. The table in
 * options() feeds both the parser and the usage list, so a new row shows up in both; an action
 * that should end the launch also needs a place in the priority list of readLaunchArguments.
 */
#include "platform/launch_arguments.h"

#include "platform/visible_controls.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
struct Option {
    QString name;
    QString help;
    LaunchRequest::Action action;
};

const QList<Option>& options() {
    static const QList<Option> all{
        {u"--background"_s, u"open without showing the window, as at login"_s,
         LaunchRequest::Action::open},
        {u"--version"_s, u"print the version and exit"_s, LaunchRequest::Action::version},
        {u"--help"_s, u"list these options and exit"_s, LaunchRequest::Action::help},
        {u"--diagnostics"_s,
         u"print the diagnostics report of the running Tessil service and exit"_s,
         LaunchRequest::Action::diagnostics},
    };
    return all;
}

// The options QCoreApplication, QGuiApplication, QApplication and the X11 platform take,
// some of them as "name=value".
bool isQtOption(const QString& argument) {
    // For "--platform=xcb", mid(2) drops the dashes and section() keeps "platform". The caller has
    // already checked for the two dashes.
    static const QStringList names =
        u"platform platformpluginpath platformtheme plugin qwindowgeometry qwindowicon "
        u"qwindowtitle geometry title icon reverse session testability display name visual sync "
        u"nograb dograb style stylesheet widgetcount qmljsdebugger qdevel qdebug"_s.split(u' ');
    return names.contains(argument.mid(2).section(u'=', 0, 0));
}
} // namespace

bool launchedInBackground(const QStringList& arguments, const std::function<bool()>& askNative) {
    // The flag settles it without asking the native side; a native check that throws counts as no.
    if (arguments.contains(QStringLiteral("--background")))
        return true;
    if (!askNative)
        return false;
    try {
        return askNative();
    } catch (...) {
        return false;
    }
}

LaunchRequest readLaunchArguments(const QStringList& arguments) {
    QList<LaunchRequest::Action> asked;
    for (const QString& argument : arguments.mid(1)) {
        // Words without two leading dashes are skipped, which also lets the separate value in
        // "--platform xcb" through.
        if (!argument.startsWith(u"--"_s) || isQtOption(argument))
            continue;
        const auto known =
            std::find_if(options().begin(), options().end(),
                         [&argument](const Option& o) { return o.name == argument; });
        // Returns at once, so "--help --foo" reports "--foo" instead of showing the help.
        if (known == options().end())
            return {LaunchRequest::Action::unknownOption, argument};
        asked.append(known->action);
    }
    // The order here decides, not the order typed: "--version --help" gives help. "--background"
    // is not listed, so alone it reaches the default request.
    for (const auto action : {LaunchRequest::Action::help, LaunchRequest::Action::version,
                              LaunchRequest::Action::diagnostics})
        if (asked.contains(action))
            return {action, {}};
    return {};
}

QString launchUsage() {
    QStringList lines{u"Usage: tessil [option]"_s};
    for (const Option& option : options())
        lines << u"  %1  %2"_s.arg(option.name.leftJustified(14), option.help);
    return lines.join(u'\n') + u'\n';
}

QString unknownOptionText(const QString& option) {
    // The option is echoed as typed by the user, so its controls are escaped before it can reach a
    // terminal.
    return u"tessil: unknown option %1\n\n"_s.arg(visibleControls(option)) + launchUsage();
}
