/*
 * Words errors, statuses, times and platform differences for the operator. Errors go through
 * ownWords, and the two humanizeError functions add a fallback sentence and the details. The time
 * texts build on one another: clockText serves dateTimeText, which serves agoText and sinceText
 * for older times. Functions that need the present take it from the caller, so the same arguments
 * give the same words.
 */
#include "wording/language.h"

#include "base/json_read.h"
#include "worker/errors.h"
#include "worker/seat_error.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Internal wording such as "worker error 500" is not for the operator.
bool mentionsWorker(const QString& message) {
    // The word boundaries make "Worker error" match, but not "coworker".
    static const QRegularExpression worker(QStringLiteral("\\bworker\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return message.contains(worker);
}

// A status of 500 or more is never shown in its own words, however readable: the same message
// passes with 404 and is held back with 503.
std::optional<QString> readableMessage(const TessilError& error) {
    if (error.status() < 500 && !error.message().isEmpty() && !mentionsWorker(error.message()))
        return error.message();
    return std::nullopt;
}

const QString lostContact = QStringLiteral("Lost contact with Tessil — trying again…");

// The words an error has of its own, or none when only the neutral sentence fits it.
std::optional<HumanMessage> ownWords(std::exception_ptr error) {
    // Needs a pointer that holds an exception, as rethrowing a null one is undefined. Handlers are
    // tried from top to bottom, so a type has to stand above any base class of it.
    try {
        std::rethrow_exception(error);
    } catch (const TessilRefused& e) {
        return HumanMessage{e.reason(), std::nullopt};
    } catch (const SeatError& e) {
        return HumanMessage{e.message(), std::nullopt};
    } catch (const TessilError& e) {
        if (auto message = readableMessage(e))
            return HumanMessage{*message, std::nullopt};
    } catch (const TransportError&) {
        // The sentence hides what failed, so the error's own text goes along as details.
        return HumanMessage{lostContact, errorText(error)};
    } catch (const TimeoutError&) {
        return HumanMessage{lostContact, errorText(error)};
    } catch (...) {
        // Everything else, and a TessilError not fit to show, has none.
    }
    return std::nullopt;
}

} // namespace

HumanMessage humanizeError(std::exception_ptr error) {
    return ownWords(error).value_or(
        HumanMessage{QStringLiteral("Something went wrong. See details."), errorText(error)});
}

// The caller's sentence leads and the error's own words follow after a space, so `failed` should
// read as a finished sentence. An error without words of its own leaves it standing alone, with
// the error text in the details.
HumanMessage humanizeError(std::exception_ptr error, const QString& failed) {
    if (std::optional<HumanMessage> own = ownWords(error))
        return {failed + QLatin1Char(' ') + own->text, own->details};
    return {failed, errorText(error)};
}

namespace {
// The one place where wording follows the platform: a Mac's words on a Mac, the others' words
// everywhere else.
#ifdef Q_OS_MACOS
constexpr bool onMac = true;
#else
constexpr bool onMac = false;
#endif

// Read as UTF-8, since some of the texts hold characters such as "→".
QString macOr(const char* mac, const char* elsewhere) {
    return QString::fromUtf8(onMac ? mac : elsewhere);
}
} // namespace

QString computerWord() {
    return macOr("Mac", "computer");
}

QString tapWord() {
    return macOr("tap", "click");
}

QString systemWord() {
    return macOr("macOS", "your desktop");
}

QString trayWord() {
    return macOr("menu bar", "system tray");
}

QString trayPlaceWords() {
    return macOr("at the top of the screen", "in your desktop's panel");
}

// Linux is tested first; a system that is neither Linux nor a Mac gets the plain "OS".
QString systemName() {
#ifdef Q_OS_LINUX
    return QStringLiteral("Linux");
#else
    return macOr("macOS", "OS");
#endif
}

QString processorWord() {
    return macOr("Chip", "Processor");
}

bool hasLocalNetworkPermission() {
    return onMac;
}

QString micAccessAdvice() {
    return macOr("In System Settings → Privacy & Security → Microphone, turn on Tessil.",
                 "Tessil may use any audio input on this computer. Check that the board's USB "
                 "cable is connected; Tessil notices it within half a minute.");
}

QString updateAdvice() {
    return macOr("Update Tessil (menu → Check for Updates).",
                 "Update the Tessil package with your system's software updates.");
}

// Empty text is returned as it is, because front() needs a character.
QString capitalized(const QString& text) {
    return text.isEmpty() ? text : text.front().toUpper() + text.mid(1);
}

// Any mode other than "APPLY", an empty or unknown one included, reads as Safe Mode.
QString modeLabel(const QString& mode) {
    return mode == QLatin1String("APPLY") ? QStringLiteral("Control Mode")
                                          : QStringLiteral("Safe Mode");
}

// A given `remainingS` wins over the status's own count, even when it is 0; an unarmed status
// ignores both and shows just the mode.
QString modeChip(const TessilStatus& status, std::optional<double> remainingS) {
    if (!status.armed())
        return modeLabel(status.mode());
    return QStringLiteral("Control Mode · %1 left")
        .arg(clockLeft(remainingS.value_or(status.applyRemainingS())));
}

QString controlModeSpan(int minutes) {
    if (minutes < 1)
        return QStringLiteral("less than a minute");
    return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}

// The cap is applied before rounding, so the result fits the integer. Below the cap, 125.4 rounds
// to 125 and gives "2:05"; zero and negative values give "0:00".
QString clockLeft(double seconds) {
    // "Not a number" fails this test too; a wild number still words as a time.
    const qint64 whole = seconds > 0 ? std::llround(std::min(seconds, longestControlS)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Tries the console's name, then the demo wording, then its ip, then the kind itself. A name of
// blanks counts as none, and a named console keeps its name even when the kind is "sim". With
// neither name nor ip, a kind of "ip:desk" gives "desk".
QString boardName(const TessilStatus& status) {
    const QJsonObject console = status.console().value_or(QJsonObject());
    if (const QString name = asText(console, "name").trimmed(); !name.isEmpty())
        return name;
    const QString kind = status.consoleKind();
    if (kind.isEmpty() || kind == QLatin1String("sim"))
        return QStringLiteral("Demo board");
    if (const QString ip = asText(console, "ip").trimmed(); !ip.isEmpty())
        return ip;
    return kind.startsWith(QLatin1String("ip:")) ? kind.mid(3) : kind;
}

QString clockText(const QDateTime& time) {
    const QTime clock = time.time();
    // Hours 0 and 12 both read as 12: 00:05 is "12:05 AM", 12:05 is "12:05 PM" and 13:05 is "1:05
    // PM".
    const int hour = clock.hour() % 12 == 0 ? 12 : clock.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(clock.minute(), 2, 10, QLatin1Char('0'))
        .arg(clock.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

QString dateTimeText(const QDateTime& time) {
    static const std::array<QString, 12> months = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    const QDate date = time.date();
    // The time must be valid: an invalid date has month 0, and at() throws for the index that
    // makes.
    return QStringLiteral("%1 %2, %3")
        .arg(months.at(date.month() - 1))
        .arg(date.day())
        .arg(clockText(time));
}

// Divisions drop the rest, so 3,599 seconds are "59 min ago" and 3,600 are "1 h ago". From 24
// hours on the date is shown, and a time in the future falls under "just now".
QString agoText(const QDateTime& time, const QDateTime& now) {
    const qint64 seconds = time.secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QStringLiteral("%1 min ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours > 23)
        return dateTimeText(time);
    return QStringLiteral("%1 h ago").arg(hours);
}

// Missing text and text that serviceTime cannot read both give "not yet". The steps are coarser
// than in agoText: 119 seconds are still "just now", 47 hours stay hours, and 50 hours become "2
// days ago".
QString lastSeenLabel(const std::optional<QString>& text, const QDateTime& now) {
    const std::optional<QDateTime> time = text ? serviceTime(*text) : std::nullopt;
    if (!time)
        return QStringLiteral("not yet");
    // Whole minutes toward zero; a time in the future is just now.
    const qint64 minutes = time->msecsTo(now) / 60'000;
    if (minutes < 2)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QStringLiteral("%1 min ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours > 47)
        return QStringLiteral("%1 days ago").arg(hours / 24);
    return QStringLiteral("%1 h ago").arg(hours);
}

// Each time is optional and leaves out its own part; the fallback appears when both are missing.
QString connectionWhenLine(const ConnectionIdentity& connection, const QDateTime& now) {
    QStringList parts;
    if (const std::optional<QDateTime> first = connection.firstConnectedAt())
        parts << QStringLiteral("connected ") + dateTimeText(*first);
    if (const std::optional<QDateTime> last = connection.lastActiveAt())
        parts << QStringLiteral("last used ") + agoText(*last, now);
    return parts.isEmpty() ? QStringLiteral("not connected yet")
                           : parts.join(QStringLiteral(" · "));
}

QString waitingFor(const QString& name) {
    return QStringLiteral("Waiting for %1 to connect").arg(name);
}

QString canChange(bool apply) {
    return apply ? QStringLiteral("Reads, and changes in Control Mode")
                 : QStringLiteral("Reads only");
}

QString showNeverUsedText(int count) {
    return count == 1 ? QStringLiteral("Show 1 link that was never used")
                      : QStringLiteral("Show %1 links that were never used").arg(count);
}

// The first step depends on how a link is got, and `signedIn` counts only where sign-in is
// available. "other" ends after that step, as there are no menus to describe; any value besides
// "claude" and "other" gets the ChatGPT steps.
QStringList howtoSteps(const QString& ai, bool signInAvailable, int minutes, bool signedIn) {
    QStringList steps;
    if (!signInAvailable)
        steps << QStringLiteral("Press Add an AI… above and copy the link it shows you.");
    else if (signedIn)
        steps << QStringLiteral(
            "Press Add my AI above and copy the link it shows you (it is shown once).");
    else
        steps << QStringLiteral("Scan the Add your AI code above with your phone and sign in (or "
                                "use this computer instead), then copy the link it shows you (it "
                                "is shown once).");
    if (ai == QLatin1String("other"))
        return steps;
    const bool claude = ai == QLatin1String("claude");
    const QString name = claude ? QStringLiteral("Claude") : QStringLiteral("ChatGPT");
    if (claude)
        steps << QStringLiteral("In Claude (%1 or the Claude app): Settings → Connectors → Add "
                                "custom connector.")
                     .arg(claudeWebAddress)
              << QStringLiteral("Paste the link and press Add. Leave the other fields empty — the "
                                "link is all it needs.");
    else
        steps << QStringLiteral(
                     "In ChatGPT: Settings → Connectors → turn on Developer mode → Create.")
              << QStringLiteral("Paste the link. For sign-in, choose No authentication — the link "
                                "is all it needs.");
    // Name and minutes go in with one arg call, so a "%2" within the name would not be taken for a
    // place to fill.
    steps << QStringLiteral("Ask %1: \"What's on the board?\"").arg(name)
          << QStringLiteral("%1 can look any time. To let it change things, switch to Control "
                            "Mode here (it turns itself off after %2 min).")
                 .arg(name, QString::number(minutes));
    return steps;
}

// Friday 23:50 seen on Saturday at 00:10 is one calendar day back and reads "Friday 11:50 PM". The
// weekday serves for one to six days, since at seven it would be today's own name; the same day
// and later ones show only the clock time.
QString sinceText(const QDateTime& time, const QDateTime& now) {
    static const std::array<QString, 7> weekdays = {
        QStringLiteral("Monday"),   QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
        QStringLiteral("Thursday"), QStringLiteral("Friday"),  QStringLiteral("Saturday"),
        QStringLiteral("Sunday")};
    // Calendar days, so that a 23-hour day at a clock change still counts as a day.
    const qint64 days = time.date().daysTo(now.date());
    if (days < 1)
        return clockText(time);
    if (days > 6)
        return dateTimeText(time);
    // dayOfWeek counts from 1 for Monday to 7 for Sunday, hence the shift by one.
    return weekdays.at(time.date().dayOfWeek() - 1) + QLatin1Char(' ') + clockText(time);
}

// The console's line comes before the cloud's, with at most one of each. A "ready" state adds no
// console line, and a state not known here counts as a board out of reach.
StatusSummary StatusSummary::of(const TessilStatus& status) {
    QList<StatusLine> lines;
    const QString consoleLine = QStringLiteral("console-line");
    const QString cloudLine = QStringLiteral("cloud-line");
    const QString state = status.state();
    if (state == QLatin1String("connecting"))
        lines.append({consoleLine, QStringLiteral("Still connecting…"), StatusTone::warn});
    else if (state == QLatin1String("reconnecting"))
        lines.append(
            {consoleLine, QStringLiteral("Reconnecting to the console…"), StatusTone::warn});
    else if (state != QLatin1String("ready"))
        lines.append({consoleLine,
                      QStringLiteral("Can't reach the board (%1)").arg(boardName(status)),
                      StatusTone::bad});
    if (status.cloudConfigured() && !status.cloudAlive())
        lines.append({cloudLine, QStringLiteral("No internet connection"), StatusTone::bad});

    // Taken before the sign-in line is added, so a ready board without a cloud set up still counts
    // as all good. That line only joins a console problem that is already listed.
    const bool allGood = lines.isEmpty();
    if (!allGood && !status.cloudConfigured())
        lines.append({cloudLine, QStringLiteral("Tessil isn't signed in to the cloud yet"),
                      StatusTone::bad});
    return {allGood, lines};
}

const QUrl claudeWebUrl(QStringLiteral(TESSIL_BUILD_CLAUDE_WEB_URL));
// Globals in one file are initialised in the order they are defined, so this has to stay below
// claudeWebUrl.
const QString claudeWebAddress = claudeWebUrl.host();
