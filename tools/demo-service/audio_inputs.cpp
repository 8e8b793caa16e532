/*
 * Answers the audio routes of the demo service from a made-up device list and a choice kept in the
 * shared state under "audio". The list is rebuilt on each call from two fixed inputs plus the
 * known console's USB card, so a card that goes away also drops out of lookups, level readings and
 * the check on a new choice. An empty device name stands for the console's own card throughout,
 * which lets the effective input follow the console until someone saves a name.
 */
#include "audio_inputs.h"

#include "console_catalog.h"
#include "console_link.h"
#include "demo_state.h"
#include "request_fields.h"
#include "router.h"
#include "service_log.h"
#include "setup.h"

#include <QRandomGenerator>

namespace {
constexpr double silentDbfs = -90.0;
constexpr int maxChannels = 128;
constexpr double longestReadingS = 10.0;

// A believable peak for a channel: the first dozen of a console card carry the band.
double peakDbfs(const QString& device, int channel, int channels) {
    // Whole tenths from 0.0 to 1.9 dB, so repeated readings differ slightly.
    const double jitter = QRandomGenerator::global()->bounded(20) / 10.0;
    if (channels == 1)
        return -34.0 + jitter;
    if (channels <= 2 || channel >= 12)
        return silentDbfs;
    // Spreads the channels over 23 steps in a way that is stable per device and channel. With a
    // 10-character name, channel 3 gives (21 + 10) % 23 = 8, so a peak between -20.0 and -21.9.
    return -12.0 - (channel * 7 + int(device.size())) % 23 - jitter;
}
} // namespace

AudioInputs::AudioInputs(DemoState& state, const ConsoleLink& console, const Setup& setup,
                         ServiceLog& log, std::optional<milliseconds> readingTime)
    : state_(state), console_(console), setup_(setup), log_(log), readingTime_(readingTime) {}

void AudioInputs::addRoutes(Router& router) {
    router.get("/audio/devices", [this](const QJsonObject&) { return devicesDocument(); });
    router.post("/audio/device", [this](const QJsonObject& body) { return saveChoice(body); });
    router.post("/audio/levels", [this](const QJsonObject& body) { return levels(body); });
}

QJsonArray AudioInputs::devices() const {
    QJsonArray list{QJsonObject{{"name", "MacBook Pro Microphone"}, {"channels", 1}},
                    QJsonObject{{"name", "USB Audio CODEC"}, {"channels", 2}}};
    const KnownConsole* console = console_.known();
    if (console && console->usbPresent)
        list.append(QJsonObject{{"name", console->usbCard}, {"channels", console->usbChannels}});
    return list;
}

// A saved input that is absent gives an empty text; there is no fallback to the console's card.
QString AudioInputs::listeningDevice() const {
    return channelsOf(chosenDevice()) > 0 ? chosenDevice() : QString();
}

// Names the card even while it is not plugged in, which is why devicesDocument() reports its
// presence separately.
QString AudioInputs::defaultDevice() const {
    const KnownConsole* console = console_.known();
    return console ? console->usbCard : QString();
}

QString AudioInputs::chosenDevice() const {
    const QString saved = state_.object("audio").value("device").toString();
    return saved.isEmpty() ? defaultDevice() : saved;
}

int AudioInputs::channelsOf(const QString& device) const {
    for (const QJsonValue& entry : devices())
        if (entry["name"].toString() == device)
            return entry["channels"].toInt();
    return 0;
}

QJsonObject AudioInputs::devicesDocument() const {
    const QJsonObject saved = state_.object("audio");
    QJsonObject map = saved.value("input_map").toObject();
    // The map is made up for the reply and not saved. Channels count from 1 and stop at 32, so a
    // two-channel input gives 1 to 1 and 2 to 2; an absent input gives an empty map.
    if (map.isEmpty()) // straight through until someone maps it
        for (int channel = 1; channel <= std::min(channelsOf(chosenDevice()), 32); ++channel)
            map.insert(QString::number(channel), channel);
    const KnownConsole* console = console_.known();
    // True only while no device is saved, that is, while the console's own card is in use.
    const bool routingRead =
        console && console->family == "yamaha-rcp" && saved.value("device").toString().isEmpty();
    return {{"devices", devices()},
            {"default", QJsonObject{{"device", defaultDevice()},
                                    {"present", channelsOf(defaultDevice()) > 0}}},
            {"saved", QJsonObject{{"device", saved.value("device").toString()}}},
            {"channel_map", map},
            {"routing_read", routingRead},
            {"enabled", setup_.termsCurrent()},
            {"support_missing", false}};
}

// Works on a local copy and stores it after the last check, so a rejected request leaves the saved
// choice as it was. A missing or null "input_map" keeps the earlier map, even when the device
// changes.
QJsonObject AudioInputs::saveChoice(const QJsonObject& body) {
    const QString device = requiredText(body, "device");
    if (!device.isEmpty() && channelsOf(device) == 0)
        throw BadRequest(QStringLiteral("no audio input named \"%1\" on this Mac").arg(device));
    QJsonObject saved = state_.object("audio");
    saved.insert("device", device);
    saved.insert("channels", optionalInt(body, "channels", 0, maxChannels).value_or(0));
    const QJsonValue inputMap = body.value("input_map");
    if (!inputMap.isUndefined() && !inputMap.isNull()) {
        if (!inputMap.isObject())
            throw BadRequest("\"input_map\" must map USB channels to console channels");
        const QJsonObject map = inputMap.toObject();
        // Only the values are checked, each from 0 to 128; the keys are stored as sent.
        for (auto it = map.begin(); it != map.end(); ++it)
            optionalInt(map, it.key(), 0, maxChannels); // throws for a value that isn't one
        saved.insert("input_map", map);
    }
    state_.set("audio", saved);
    log_.write(QStringLiteral("audio input saved: %1")
                   .arg(device.isEmpty() ? QStringLiteral("the console's own card") : device));
    return {{"ok", true}, {"saved", saved}};
}

Answer AudioInputs::levels(const QJsonObject& body) const {
    const QString asked = requiredText(body, "device");
    const QString device = asked.isEmpty() ? defaultDevice() : asked;
    const int channels = channelsOf(device);
    if (channels == 0)
        throw BadRequest(QStringLiteral("no audio input named \"%1\" on this Mac").arg(device));
    // Checked even when readingTime_ overrides it, so a bad value is refused either way. Otherwise
    // 2.5 becomes a 2500 ms reading, and no value gives 3000 ms.
    const double seconds = optionalNumber(body, "seconds", 0, longestReadingS).value_or(3.0);
    // The name and channel count are captured by value, so the reply matches the device as it was
    // when the request came in.
    return Answer(readingTime_.value_or(milliseconds(qint64(seconds * 1000))), [device, channels] {
        QJsonArray peaks;
        for (int channel = 0; channel < channels; ++channel)
            peaks.append(peakDbfs(device, channel, channels));
        return HttpReply::json(200, {{"device", device}, {"peak_dbfs", peaks}});
    });
}
