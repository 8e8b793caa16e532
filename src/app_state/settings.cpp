/*
 * Loads and saves the Calvio settings and the operator's name, and handles the Durnel pairing.
 * Settings go through _act, while the pairing requests use direct, which says a failure itself and
 * gives back an empty reply. Where the words of success depend on the answer, they are said after
 * the reply is in.
 */
#include "app_state/app_state.h"

#include "base/json_read.h"

namespace {
// A request outside the action wrapper: no busy, no refresh; a failure is said and yields none.
template <class Call> AppState::Reply direct(AppState& state, Call call, QString failed) {
    // The call is made inside the try, so a missing connection thrown by _connected() is said like
    // any failed request.
    try {
        auto asked = call();
        const QJsonObject reply = co_await std::move(asked);
        co_return reply;
    } catch (...) {
        state.sayError(std::current_exception(), failed);
    }
    co_return std::nullopt;
}

// What the service said of the calibration file it was given.
QString calvioSavedText(const QJsonObject& answer, const QString& path, int channel) {
    // Without a path there is no curve to report on. With one, a loaded curve of 31 points on
    // channel 2 gives "cal curve loaded (31 pts, ch 2)", and a missing count shows as "?".
    if (path.isEmpty())
        return QStringLiteral("Calvio settings saved (ref mic ch %1; no cal file)").arg(channel);
    if (isTrue(answer, QStringLiteral("cal_curve_loaded")))
        return QStringLiteral("Calvio settings saved — cal curve loaded (%1 pts, ch %2)")
            .arg(asText(answer, QStringLiteral("cal_point_count"), QStringLiteral("?")),
                 QString::number(channel));
    const QString error = asText(answer, QStringLiteral("cal_curve_error")).trimmed();
    // Both values go into a single arg() call, so a "%1" or "%2" inside the service's error text
    // is left as it is.
    return QStringLiteral("Calvio settings saved (ch %1) but curve not loaded: %2")
        .arg(QString::number(channel), error.isEmpty() ? QStringLiteral("unknown") : error);
}
} // namespace

AppState::Reply AppState::calvioSettings() {
    return _act([this] { return _connected()->getSettings(); });
}

AppState::Reply AppState::saveCalvioSettings(QString calFilePath, int refMicChannel,
                                             QString refMicModel) {
    // Blanks alone count as no file, both in the request and in the sentence said afterwards.
    const QString path = calFilePath.trimmed();
    auto saving = _act(
        [this, path, refMicChannel, refMicModel] {
            return _connected()->saveSettings({{QStringLiteral("ref_mic_channel"), refMicChannel},
                                               {QStringLiteral("cal_file_path"), path},
                                               {QStringLiteral("ref_mic_model"), refMicModel}});
        },
        std::nullopt, QStringLiteral("Couldn't save the Calvio settings."));
    // _act got no success text, since only the answer tells whether the curve was loaded. An empty
    // answer means the failure has its own message.
    const std::optional<QJsonObject> answer = co_await std::move(saving);
    if (answer)
        say(calvioSavedText(*answer, path, refMicChannel));
    co_return answer;
}

AppState::Reply AppState::pairingStatus() {
    return direct(
        *this, [this] { return _connected()->pairingStatus(); },
        QStringLiteral("Couldn't load the Durnel pairing."));
}

AppState::Reply AppState::pairingRefresh() {
    auto asked = direct(
        *this, [this] { return _connected()->pairingRefresh(); },
        QStringLiteral("Couldn't get a new Durnel pairing code."));
    const std::optional<QJsonObject> pairing = co_await std::move(asked);
    // An empty result was already explained by direct, so only a new code is announced.
    if (pairing)
        say(QStringLiteral("New Durnel pairing code"));
    co_return pairing;
}

AppState::Reply AppState::saveOperator(QString text) {
    // Empty clears the operator, so it is sent rather than left out.
    const QString name = text.trimmed();
    // The trimmed name decides the message too, so a text of blanks is sent as empty and reported
    // as cleared.
    return _act(
        [this, name] {
            return _connected()->saveSettings({{QStringLiteral("operator"), name}});
        },
        name.isEmpty() ? QStringLiteral("Operator cleared") : QStringLiteral("Operator saved"),
        QStringLiteral("Couldn't save the operator."));
}
