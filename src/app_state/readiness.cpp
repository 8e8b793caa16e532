/*
 * Takes the operator from a readiness reason to its fix, and then brings the shown status up to
 * date. fixReadiness picks the step by the action named in the reason and, except for the terms,
 * ends in recheckReadiness. Notices go through openNotice and dismissNotice. Links meet in
 * _openLink, which checks the scheme before anything is handed to the opener, so new ways to open
 * a link belong behind it.
 */
#include "app_state/app_state.h"

#include "base/json_read.h"
#include "platform/desktop_facilities.h"
#include "worker/errors.h"

#include <QUrl>

namespace {
// What the operator is told after a fix that needs the administrator's password.
struct PasswordFixWords {
    QString done;
    QString canceled;
    // Serves twice: as _act's text when the request itself fails, and in sayOutcome when the
    // service replies that the fix did not work.
    QString failed;
};

PasswordFixWords powerRestartWords() {
    return {QStringLiteral("This %1 will now start up by itself when its power comes on.")
                .arg(computerWord()),
            QStringLiteral("Not changed — the password window was closed."),
            QStringLiteral("Couldn't change this on this computer.")};
}

PasswordFixWords hardwareWakeWords() {
    return {QStringLiteral("Wake times set — this %1 will wake before each service.")
                .arg(computerWord()),
            QStringLiteral("Wake times weren't set — the password window was closed."),
            QStringLiteral("Wake times couldn't be set on this computer.")};
}

const QLatin1String settingsScheme("x-apple.systempreferences");

// Links come from the service; only System Settings panes and web pages are opened, so a
// reply can never start a program or open a local file through the default handler.
bool isSettingsOrWebLink(const QUrl& url) {
    // A web address passes, while a file link or a bare path without a scheme does not.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == settingsScheme || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("http"));
}

// The reply of such a fix; a failed request has already been said by the action wrapper.
void sayOutcome(AppState& app, const QJsonObject& reply, const PasswordFixWords& words) {
    // A reply that is neither ok nor canceled counts as failed, and its error text, if there is
    // one, goes into the details.
    if (isTrue(reply, "ok")) {
        app.say(words.done);
    } else if (isTrue(reply, "canceled")) {
        app.say(words.canceled);
    } else {
        const QString error = asText(reply, "error");
        app.say(words.failed, error.isEmpty() ? std::nullopt : std::optional(error));
    }
}
} // namespace

// An action not listed here changes nothing by itself and only leads to the recheck at the end.
QCoro::Task<> AppState::fixReadiness(ReadinessReason reason) {
    const std::shared_ptr<WorkerClient> client = client_;
    if (!client)
        co_return;
    const QString action = reason.fix().action();
    if (action == QLatin1String("open_settings")) {
        _openSettings(reason);
    } else if (action == QLatin1String("mic_permission")) {
        co_await _fixMic(reason);
    } else if (action == QLatin1String("power_restart")) {
        // No success text is given to _act, because a reply that arrives can still mean canceled
        // or failed. sayOutcome chooses the words from its content.
        auto restart = _act([client] { return client->powerRestart(); }, std::nullopt,
                            powerRestartWords().failed);
        if (const std::optional<QJsonObject> reply = co_await std::move(restart))
            sayOutcome(*this, *reply, powerRestartWords());
    } else if (action == QLatin1String("hardware_wake")) {
        auto wake = _act([client] { return client->hardwareWake(false); }, std::nullopt,
                         hardwareWakeWords().failed);
        if (const std::optional<QJsonObject> reply = co_await std::move(wake))
            sayOutcome(*this, *reply, hardwareWakeWords());
    } else if (action == QLatin1String("open_by_itself")) {
        co_await setOpenByItself(true);
    } else if (action == QLatin1String("keep_ready")) {
        co_await keepReady();
    } else if (action == QLatin1String("terms")) {
        reviewTerms();
        co_return;
    } else if (action == QLatin1String("schedule")) {
        // Only a request for the screen, which learns of it through notify().
        scheduleFocusRequested_ = true;
        notify();
    } else if (action == QLatin1String("audio_input")) {
        audioInputRequested_ = true;
        notify();
    }
    co_await recheckReadiness();
}

QCoro::Task<> AppState::recheckReadiness() {
    // The reply is dropped. What the screen shows comes from the refresh, which runs with or
    // without a client.
    if (const std::shared_ptr<WorkerClient> client = client_) {
        try {
            co_await client->readiness();
        } catch (...) {
            // The refresh below reports an unreachable service the usual way.
        }
    }
    co_await refresh();
}

QCoro::Task<> AppState::chooseBoard(QString console) {
    const std::shared_ptr<WorkerClient> client = client_;
    if (!client)
        co_return;
    auto choose = _act([client, console] { return client->chooseConsole(console); }, std::nullopt,
                       QStringLiteral("Couldn't connect to that console."));
    const std::optional<QJsonObject> result = co_await std::move(choose);
    // A reply without ok is not announced as a connection, but the refresh follows in either case.
    if (result && isTrue(*result, "ok"))
        say(QStringLiteral("Connecting to the console you chose."));
    co_await refresh();
}

QCoro::Task<> AppState::openNotice(ReadinessReason reason) {
    // A notice stays until its link has taken the operator to the fix.
    if (_openSettings(reason))
        co_await dismissNotice(reason);
}

QCoro::Task<> AppState::dismissNotice(ReadinessReason reason) {
    const std::shared_ptr<WorkerClient> client = client_;
    if (!client)
        co_return;
    std::exception_ptr failure;
    try {
        co_await client->dismissNotice(reason.code());
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed dismissal is only logged, and the refresh then shows whatever the service still
    // reports.
    if (failure)
        log_(QStringLiteral("dismiss notice: %1").arg(errorText(failure)));
    co_await refresh();
}

// Returns true when there was no link to follow or the link was opened.
bool AppState::_openSettings(const ReadinessReason& reason) {
    const ReadinessFix fix = reason.fix();
    const QString link = fix.url().value_or(QString());
    if (link.isEmpty())
        return true;
    // Catches just the settings panes on a computer that has none. A link with a scheme that isn't
    // allowed fails the first test and goes on to _openLink, which refuses it.
    if (isSettingsOrWebLink(QUrl(link)) && !opensHere(link)) {
        // The screen showed the steps in place of the link.
        log_(QStringLiteral("open settings: %1 opens only on a Mac").arg(link));
        return false;
    }
    // A link that does not open says so after the step, with the link to copy.
    const QStringList steps = fix.steps();
    // Said before the link is tried, so that a failure message comes after it and is the one left
    // standing.
    if (!steps.isEmpty())
        say(steps.first());
    return _openLink(link);
}

// Web links pass on any computer, settings panes only where opensSettingsPanes() agrees.
bool AppState::opensHere(const QString& link) const {
    const QUrl url(link);
    return isSettingsOrWebLink(url) &&
           (opensSettingsPanes() || url.scheme().toLower() != settingsScheme);
}

bool AppState::openPageLink(const QString& link) {
    return _openLink(link);
}

bool AppState::_openLink(const QString& link) {
    const QUrl url(link);
    if (!isSettingsOrWebLink(url)) { // never handed on, not even to be copied
        log_(QStringLiteral("open settings: not a System Settings or web link: %1").arg(link));
        return false;
    }
    // A missing opener, an opener that returns false and one that throws all end up as text here,
    // so they share one log line and one message.
    QString failure;
    if (!setup_.urlOpener) {
        failure = QStringLiteral("no way to open links here");
    } else {
        try {
            if (!setup_.urlOpener(url))
                failure = QStringLiteral("nothing opened %1").arg(link);
        } catch (...) {
            failure = errorText(std::current_exception());
        }
    }
    if (failure.isEmpty())
        return true;
    log_(QStringLiteral("open settings: %1").arg(failure));
    say(QStringLiteral("Couldn't open the link. It's in the details, to copy."), link);
    return false;
}
