#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class LevelBars;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class WorkerClient;

// Chooses the audio input the service listens to, reads each input's levels on request, maps
// USB channels to console channels and saves the choice. Every failure ends in its own message
// line. Identifiers: "audio-input-picker", "audio-device-default", "audio-device-{name}",
// "audio-device-{name}-subtitle", "levels-{name}", "level-bars-{name}", "channel-map", "map-{n}",
// "save-audio-input", "audio-input-saved", "audio-input-error", "audio-off-note".
class AudioInputPicker : public QWidget {
    Q_OBJECT
public:
    // `onChanged` runs after every successful save, and is waited for.
    AudioInputPicker(std::shared_ptr<WorkerClient> client, std::function<QCoro::Task<>()> onChanged,
                     QWidget* parent = nullptr);

protected:
    // Shown again (Settings opened, the window back): inputs may have come or gone meanwhile.
    void showEvent(QShowEvent* event) override;

private:
    struct Option {
        QString device;
        QRadioButton* choice;
        QLabel* subtitle;
        QPushButton* levels = nullptr; // none for the console's card and an unplugged input
        LevelBars* bars = nullptr;
    };

    // Loads the devices document; a choice or a map the operator is making stays as it is.
    QCoro::Task<> _load();
    // Loads the devices again first, so an input unplugged meanwhile is not read.
    QCoro::Task<> _readLevels(QString device);
    QCoro::Task<> _save();
    // The first channel box that does not hold a channel number, or none.
    std::optional<int> _unreadableBox() const;
    void _sync();
    void _syncOptions();
    void _syncChannelMap();
    void _syncLevels(Option& option);
    // The options offered: the console's card, each device, then the saved one if it is gone.
    QStringList _optionNames() const;
    QString _subtitle(const QString& device) const;
    int _channelsOf(const QString& device) const;

    std::shared_ptr<WorkerClient> client_;
    std::function<QCoro::Task<>()> onChanged_;

    std::optional<QJsonObject> document_;
    std::optional<QString> message_;
    QString chosen_;
    QHash<QString, QList<double>> levels_;
    QMap<int, QString> boxes_; // USB channel → its box's text
    bool mapEdited_ = false;
    bool choiceEdited_ = false; // an option was chosen since the last load
    bool loading_ = false;
    int round_ = 0; // the newest load; an older one's answer is dropped
    bool shownBefore_ = false;
    bool saving_ = false;
    std::optional<QString> savedNote_;
    std::optional<QString> reading_;

    QProgressBar* progress_;
    QWidget* column_;
    QLabel* offNote_;
    QVBoxLayout* optionsBox_;
    QLabel* notShown_; // under a list of more inputs than are offered
    QButtonGroup* group_;
    QList<Option> options_;
    QToolButton* mapToggle_;
    QLabel* mapSubtitle_;
    QWidget* mapBody_;
    QMap<int, QLineEdit*> mapFields_;
    QPushButton* save_;
    QLabel* savedLine_;
    QLabel* error_;
};
