#pragma once

#include <QString>

// How many entries a list shows at most: far more than any church has, few enough that a broken
// or hostile answer cannot stall the window. What is left out is counted on a line below.
namespace shownAtMost {
constexpr int connections = 200; // of each list: personal and shared
constexpr int people = 100;
constexpr int readinessReasons = 20;
constexpr int computers = 100;
constexpr int scheduleTimes = 50;
constexpr int audioInputs = 50;
constexpr int audioChannels = 128; // of one input: its level bars and channel boxes
constexpr int consoles = 20; // found by a scan, or offered by a fix: a dialog of them fits a screen
} // namespace shownAtMost

// The line under a capped list.
inline QString notShownText(qsizetype left) {
    return QStringLiteral("%1 more not shown").arg(left);
}
