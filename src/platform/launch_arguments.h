#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Whether the application was opened to run out of sight: "--background" among the arguments,
// else the native side's answer when there is one. Any failure of the native side gives false.
bool launchedInBackground(const QStringList& arguments,
                          const std::function<bool()>& askNative = {});

// What a command line asks for. Only arguments that begin with "--" are judged: Qt's own options
// (which Qt also takes with two dashes) and everything else are left to Qt.
struct LaunchRequest {
    enum class Action { open, help, version, diagnostics, unknownOption };
    Action action = Action::open;
    QString option; // the first option not understood
};

// `arguments` begins with the program's name. An option not understood wins over the others,
// then "--help", "--version" and "--diagnostics" in that order.
LaunchRequest readLaunchArguments(const QStringList& arguments);

// The options, one line each.
QString launchUsage();
// What the terminal is told for an option not understood, the option's controls written out.
QString unknownOptionText(const QString& option);
