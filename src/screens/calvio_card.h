#pragma once

#include "views/common.h"
#include "views/info_card.h"

#include <QJsonObject>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Calvio · Reference mic": the reference-mic channel and calibration file shared with Calvio,
// and after a save whether the service could read the calibration curve.
class CalvioCard : public InfoCard {
    Q_OBJECT
public:
    static constexpr int channels = 32;

    // Sends the fields to the service: its answer, none when the save failed.
    using Save = std::function<QCoro::Task<std::optional<QJsonObject>>(
        QString calFilePath, int refMicChannel, QString refMicModel)>;

    explicit CalvioCard(Save save, QWidget* parent = nullptr);

    // Fills the fields from a settings document, or without one from the status's config (whose
    // model does not count); a member that is missing leaves its field as it is.
    void fill(const QJsonObject& source, bool withModel);
    void setBusy(bool busy);
    int channel() const { return channel_; }
    QString model() const { return model_; }

    // The line under the fields for a save's answer; empty (hidden) without one.
    static QString curveStatusText(const std::optional<QJsonObject>& answer, const QString& path);

private:
    void _showChannel();
    QCoro::Task<> _save();

    Save send_;
    int channel_ = 24;
    QString model_ = QStringLiteral("Sonarworks XREF 20");
    QComboBox* channelBox_;
    QLineEdit* path_;
    QWidget* curveLine_;
    QLabel* curve_;
    QPushButton* save_;
};
