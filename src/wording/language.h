#pragma once

#include <QUrl>

// The program's one voice: how errors, modes, the board and times are worded.

#include "worker/models.h"
#include "worker/records.h"

#include <QDateTime>
#include <QString>
#include <exception>
#include <optional>

struct HumanMessage {
    QString text;
    std::optional<QString> details;
    bool operator==(const HumanMessage&) const = default;
};

HumanMessage humanizeError(std::exception_ptr error);
// The same for an action whose failure has its own words ("Couldn't save the schedule."):
// those words stand in for the neutral sentence and lead a readable reason.
HumanMessage humanizeError(std::exception_ptr error, const QString& failed);

// What people of this platform call their computer and a press of a button: "Mac" and "tap" on
// macOS, "computer" and "click" elsewhere. Every operator text takes them from here.
QString computerWord();
QString tapWord();
// Where the system-wide look is set: "macOS" there, "your desktop" elsewhere.
QString systemWord();
// Where the icon of an app that keeps running lives: "menu bar" and "at the top of the screen"
// on macOS, "system tray" and "in your desktop's panel" elsewhere.
QString trayWord();
QString trayPlaceWords();
// The system's name as a report gives it: "macOS", "Linux", otherwise "OS"; and what it calls
// the processor: "Chip" on macOS, "Processor" elsewhere.
QString systemName();
QString processorWord();
// Only macOS asks people to allow Local Network access; elsewhere there is nothing to advise.
bool hasLocalNetworkPermission();
// What to do when Tessil may not listen: the microphone switch in macOS's settings; elsewhere
// every program may listen, so the board's cable is what to check.
QString micAccessAdvice();
// How a copy of Tessil is updated: through its menu on macOS, through the system's package
// updates elsewhere, where there is no such menu item.
QString updateAdvice();
// The text with its first letter in upper case ("Tap", "This Mac").
QString capitalized(const QString& text);

QString modeLabel(const QString& mode);
// The mode with the time left; `remainingS` stands in for the status's own count when given.
QString modeChip(const TessilStatus& status, std::optional<double> remainingS = std::nullopt);
// How long Control Mode lasts, from its minutes: "15 minutes", "1 minute", or
// "less than a minute" for a length that rounds to none.
QString controlModeSpan(int minutes);
// Minutes and seconds, such as "2:05".
QString clockLeft(double seconds);
QString boardName(const TessilStatus& status);

// Times are local. The 12-hour clock, such as "3:07 PM".
QString clockText(const QDateTime& time);
// "Mar 5, 3:07 PM".
QString dateTimeText(const QDateTime& time);
// "just now", "5 min ago", "3 h ago", or the date and clock.
QString agoText(const QDateTime& time, const QDateTime& now);
// How long ago a service's time text was: "just now", "5 min ago", "3 h ago", "2 days ago", or
// "not yet" for a text that is absent or not a time.
QString lastSeenLabel(const std::optional<QString>& text, const QDateTime& now);
// The clock today, weekday and clock this week, otherwise the date and clock.
QString sinceText(const QDateTime& time, const QDateTime& now);
// "connected Mar 5, 3:07 PM · last used 5 min ago", or "not connected yet".
QString connectionWhenLine(const ConnectionIdentity& connection, const QDateTime& now);
// The title of a link not used yet: "Waiting for Claude to connect".
QString waitingFor(const QString& name);
// What a link may do: "Reads, and changes in Control Mode" or "Reads only".
QString canChange(bool apply);
// The button that shows the links set aside as never used.
QString showNeverUsedText(int count);
// The steps of one tab of the how-to card, for `ai` "claude", "chatgpt" or "other". `minutes`
// is how long Control Mode lasts.
QStringList howtoSteps(const QString& ai, bool signInAvailable, int minutes, bool signedIn);

enum class StatusTone { good, warn, bad };

struct StatusLine {
    QString id;
    QString text;
    StatusTone tone;
    bool operator==(const StatusLine&) const = default;
};

// The short list of lines shown when something is wrong.
struct StatusSummary {
    bool allGood;
    QList<StatusLine> lines;

    static StatusSummary of(const TessilStatus& status);
};

// Claude on the web, a build setting, and its host as people type it; its connector settings
// page is /settings/connectors there.
extern const QUrl claudeWebUrl;
extern const QString claudeWebAddress;
