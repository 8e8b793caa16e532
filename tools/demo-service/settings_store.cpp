/*
 * Keeps the service settings in the shared demo state and holds the pairing code in memory. A POST
 * changes the fields it names, stores the whole object again and answers with the settings as they
 * now stand. The pairing code isn't stored, so a new one is drawn at each start and on each
 * refresh.
 */
#include "settings_store.h"

#include "demo_state.h"
#include "request_fields.h"
#include "router.h"
#include "service_log.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
constexpr qint64 maxCalibrationBytes = 1024 * 1024;
constexpr int maxOperatorLength = 80;

// Draws 0 to 999999 and pads with zeros to six digits, so 42 becomes "000042".
QString newPairingCode() {
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10,
                                    QChar('0'));
}

// What reading a microphone calibration file gives: its points and format, or why not.
QJsonObject readCalibration(const QString& path) {
    if (path.isEmpty())
        return {{"cal_curve_loaded", false}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{"cal_curve_loaded", false},
                {"cal_curve_error", file.exists() ? "can't read the file" : "file not found"}};
    // Reading stops after 1 MiB, so points beyond that aren't counted.
    const QString text = QString::fromUtf8(file.read(maxCalibrationBytes));
    // A point is a line that starts with an unsigned number, then a separator, then a number that
    // may be negative: "1000 -0.5" and "20;1.5" count, a heading in words doesn't.
    static const QRegularExpression point(R"(^\s*(\d+(\.\d+)?)[\s,;]+(-?\d+(\.\d+)?))");
    int points = 0;
    for (const QString& line : text.split('\n'))
        points += point.match(line).hasMatch() ? 1 : 0;
    if (points == 0)
        return {{"cal_curve_loaded", false},
                {"cal_curve_error", "no frequency points in the file"}};
    const bool sonarworks = text.contains("Sens", Qt::CaseInsensitive);
    return {{"cal_curve_loaded", true},
            {"cal_point_count", points},
            {"cal_format", sonarworks ? "Sonarworks" : "REW"}};
}
} // namespace

SettingsStore::SettingsStore(DemoState& state, ServiceLog& log)
    : state_(state), log_(log), pairingCode_(newPairingCode()) {}

void SettingsStore::addRoutes(Router& router) {
    router.get("/settings", [this](const QJsonObject&) { return settings(); });
    router.post("/settings", [this](const QJsonObject& body) { return save(body); });
    router.get("/pairing", [this](const QJsonObject&) { return pairing(); });
    router.post("/pairing/refresh", [this](const QJsonObject&) {
        pairingCode_ = newPairingCode();
        log_.write(QStringLiteral("new Durnel pairing code"));
        return pairing();
    });
}

QJsonObject SettingsStore::settings() const {
    const QJsonObject defaults{{"ref_mic_channel", 24},
                               {"ref_mic_model", "Sonarworks XREF 20"},
                               {"cal_file_path", ""},
                               {"operator", ""}};
    return merged(defaults, state_.object("settings"));
}

// The fields are read and checked before state_.set(), so a throw leaves the kept settings
// unchanged.
QJsonObject SettingsStore::save(const QJsonObject& body) {
    QJsonObject saved = state_.object("settings");
    const auto channel = optionalInt(body, "ref_mic_channel", 1, 32);
    const auto path = optionalText(body, "cal_file_path");
    const auto model = optionalText(body, "ref_mic_model");
    const auto name = optionalText(body, "operator");
    // The length is taken after trimming, the form that is stored, so 80 characters with spaces
    // around them pass.
    if (name && name->trimmed().size() > maxOperatorLength)
        throw BadRequest(
            QStringLiteral("\"operator\" is longer than %1 characters").arg(maxOperatorLength));
    if (channel)
        saved.insert("ref_mic_channel", *channel);
    if (path)
        saved.insert("cal_file_path", path->trimmed());
    if (model)
        saved.insert("ref_mic_model", *model);
    if (name)
        saved.insert("operator", name->trimmed());
    state_.set("settings", saved);
    // Names of the posted fields go into the log, their values don't.
    log_.write(QStringLiteral("settings saved: %1").arg(QStringList(body.keys()).join(", ")));
    // The calibration file is read just when this request names a path, and the findings go into
    // the reply without being stored; an empty path reports no curve and no error.
    return path ? merged(settings(), readCalibration(path->trimmed())) : settings();
}

QJsonObject SettingsStore::pairing() const {
    return {{"code", pairingCode_},
            {"listening", true},
            {"paired", QJsonArray()},
            {"lan_urls", QJsonArray{"http://tessil-demo.local:8765"}}};
}
