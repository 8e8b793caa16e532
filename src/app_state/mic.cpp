/*
 * Keeps the service informed of this computer's microphone permission. syncMic compares the
 * present state with micStatus_, the last one recorded, and reports a difference; _countMicPoll
 * repeats that while the permission isn't granted. _fixMic is the operator's way in, which may
 * show the system's question and otherwise leads to the settings. Both look through _micState and
 * report through _tellMic.
 */
#include "app_state/app_state.h"

#include "base/errors.h"
#include "base/json_read.h"
#include "platform/mic_access.h"

namespace {
constexpr int micPollsPerSync = 15; // about 30 seconds of status polls
} // namespace

QCoro::Task<> AppState::syncMic(bool ask) {
    const std::shared_ptr<WorkerClient> client = client_;
    if (!client)
        co_return;
    std::exception_ptr failure;
    try {
        auto look = _micState(false);
        const QString state = co_await std::move(look);
        // An undetermined permission is told again when the operator may be asked.
        const bool mayPrompt = ask && state == MicState::notDetermined;
        // A state already told, such as granted after granted, ends here. An undetermined one goes
        // on if the operator may be asked, even when it was told before.
        if (state == MicState::unknown || (state == micStatus_ && !mayPrompt))
            co_return;
        auto tell = _tellMic(client, state);
        const QJsonObject reply = co_await std::move(tell);
        // The system's question appears only if the service replies that audio is enabled.
        if (mayPrompt && isTrue(reply, QStringLiteral("audio_enabled"))) {
            auto prompt = _micState(true);
            const QString result = co_await std::move(prompt);
            if (result != MicState::unknown) {
                auto tellResult = _tellMic(client, result);
                co_await std::move(tellResult);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is logged and not said, as this also runs unasked from the polls.
    if (failure)
        log_(QStringLiteral("microphone permission: %1").arg(errorText(failure)));
}

QCoro::Task<> AppState::_fixMic(ReadinessReason reason) {
    auto look = _micState(false);
    const QString state = co_await std::move(look);
    if (state == MicState::notDetermined) {
        auto prompt = _micState(true);
        const QString result = co_await std::move(prompt);
        if (result != MicState::unknown) {
            if (const std::shared_ptr<WorkerClient> client = client_) {
                try {
                    auto tell = _tellMic(client, result);
                    co_await std::move(tell);
                } catch (...) {
                    // The sync below tells it again.
                }
            } else {
                micStatus_ = result;
            }
            // Any other answer falls through to the advice and the settings link below.
            if (result == MicState::granted) {
                say(QStringLiteral("Tessil can listen to the board now."));
                co_return;
            }
        }
    }
    // This is the state from before the question, so it is false whenever the operator has just
    // been asked.
    if (state == MicState::noInputDevice) {
        // Nothing to allow: a permission pane would not help.
        say(QStringLiteral("Tessil doesn't see an audio input on this computer. Connect the "
                           "board's USB cable; Tessil notices it within half a minute."));
        syncMic();
        co_return;
    }
    say(micAccessAdvice()); // a link that does not open says so after it
    const QString link = reason.fix().url().value_or(QString());
    if (!link.isEmpty()) {
        if (opensHere(link))
            _openLink(link);
        else
            log_(QStringLiteral("open settings: %1 opens only on a Mac").arg(link));
    }
    syncMic();
}

// Nothing is counted before a first state is recorded or once it is granted. Otherwise the 15th,
// 30th and 45th polls each start a sync.
void AppState::_countMicPoll() {
    if (!micStatus_ || *micStatus_ == MicState::granted)
        return;
    if (++pollCount_ % micPollsPerSync == 0)
        syncMic();
}

QCoro::Task<QString> AppState::_micState(bool request) {
    const std::shared_ptr<MicAccess> mic = setup_.mic;
    // Callers take unknown as nothing to report, so a set-up without microphone access stays
    // quiet.
    if (!mic)
        co_return MicState::unknown;
    auto answer = request ? mic->request() : mic->status();
    co_return co_await std::move(answer);
}

QCoro::Task<QJsonObject> AppState::_tellMic(std::shared_ptr<WorkerClient> client, QString state) {
    auto post = client->setHost({{QStringLiteral("mic_permission"), state}});
    const QJsonObject reply = co_await std::move(post);
    // Recorded only after the service has replied. If the request throws, the old value stays and
    // the next sync sees the difference again.
    micStatus_ = state;
    co_return reply;
}
