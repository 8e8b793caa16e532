/*
 * Lets a person pick an audio input and fill in a channel map, both held as local edits until Save
 * sends them to the service. Requests run as coroutines that change plain state and then call
 * _sync, which brings the widgets in line with it. A reply becomes document_, the source for the
 * rows, subtitles and notes, while chosen_ and boxes_ hold what the person may have changed and
 * are refilled from a reply only while unedited. After a request's co_await, the coroutine checks
 * that the widget still exists before it touches a member.
 */
#include "views/audio_input_picker.h"

#include "wording/language.h"

#include "base/errors.h"
#include "base/json_read.h"
#include "theme/suite_theme.h"
#include "views/common.h"
#include "views/elided_label.h"
#include "views/flow_layout.h"
#include "views/level_meter.h"
#include "views/list_caps.h"
#include "worker/worker_client.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString defaultSupportText =
    QStringLiteral("This copy of Tessil can't use audio. ") + updateAdvice();

// A number in the reply, or NaN for anything that does not read as one.
double realNumber(const QJsonValue& value) {
    // A number sent as a string is read too: "-12.5" gives -12.5, while "n/a", an empty string or
    // null gives NaN.
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double read = value.toString().toDouble(&ok);
    return ok ? read : std::nan("");
}

// The service to ask; none yet fails as a refused connection does.
WorkerClient& service(const std::shared_ptr<WorkerClient>& client) {
    // Callers use this inside their try blocks, so a missing client is handled where a failed
    // request is.
    if (!client)
        throw TransportError(QStringLiteral("no service"));
    return *client;
}

// A count or a channel number: none below 0.
int integerOf(const QJsonValue& value) {
    return boundedInt(value, 0, std::numeric_limits<int>::max());
}

QString inputsText(int channels) {
    return channels == 1 ? QStringLiteral("1 input") : QStringLiteral("%1 inputs").arg(channels);
}
} // namespace

// Members are initialised in the order the class declares them, not the order written here, so
// column_ must stay declared before the widgets that take it as their parent.
AudioInputPicker::AudioInputPicker(std::shared_ptr<WorkerClient> client,
                                   std::function<QCoro::Task<>()> onChanged, QWidget* parent)
    : QWidget(parent), client_(std::move(client)), onChanged_(std::move(onChanged)),
      progress_(new QProgressBar(this)), column_(new QWidget(this)),
      offNote_(smallText(QStringLiteral("Service sound is off for this Tessil; the choice is kept "
                                        "for when it is turned on."),
                         "audio-off-note", column_)),
      optionsBox_(new QVBoxLayout), group_(new QButtonGroup(this)),
      mapToggle_(new QToolButton(column_)), mapSubtitle_(smallText(QString(), "", column_)),
      mapBody_(new QWidget(column_)),
      save_(kindButton(QStringLiteral("Save"), "save-audio-input", "tonal", column_)),
      savedLine_(smallText(QString(), "audio-input-saved", column_)),
      error_(smallText(QString(), "audio-input-error", this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    // An empty range makes Qt draw a busy bar with no percentage, as the length of a load isn't
    // known.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    progress_->setAccessibleName(QStringLiteral("Loading audio inputs"));
    outer->addWidget(progress_);
    outer->addWidget(column_);
    setTone(error_, "error");
    // error_ sits beside column_ rather than in it, because column_ stays hidden until a first
    // reply arrives and a failed first load must still show its message.
    outer->addWidget(error_);

    column_->setObjectName("audio-input-picker");
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(smallText(QStringLiteral("Tessil listens to the board through this input. "
                                               "Use Levels to see which one carries the board's "
                                               "channels."),
                                "audio-input-intro", column_));
    column->addWidget(offNote_);
    optionsBox_->setSpacing(6);
    column->addLayout(optionsBox_);
    notShown_ = smallText(QString(), "audio-inputs-not-shown", column_);
    notShown_->hide();
    column->addWidget(notShown_);
    group_->setExclusive(true);

    auto* section = new QWidget(column_);
    section->setObjectName("channel-map");
    auto* sectionColumn = new QVBoxLayout(section);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    mapToggle_->setObjectName("channel-map-toggle");
    mapToggle_->setText(QStringLiteral("Channel map"));
    mapToggle_->setCheckable(true);
    mapToggle_->setArrowType(Qt::RightArrow);
    mapToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mapToggle_->setAutoRaise(true);
    mapSubtitle_->setObjectName("channel-map-subtitle");
    mapBody_->setObjectName("channel-map-body");
    // Given mapBody_, the layout is installed on it; _syncChannelMap later reaches it through
    // mapBody_->layout().
    new FlowLayout(mapBody_, 8);
    mapBody_->hide();
    // toggled also fires when _save opens the section with setChecked, so the arrow and body
    // follow in both cases.
    connect(mapToggle_, &QToolButton::toggled, this, [this](bool open) {
        mapToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        mapBody_->setVisible(open);
    });
    sectionColumn->addWidget(mapToggle_);
    sectionColumn->addWidget(mapSubtitle_);
    sectionColumn->addWidget(mapBody_);
    column->addWidget(section);

    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(save_);
    saveRow->addWidget(savedLine_, 1);
    column->addLayout(saveRow);
    // The returned task is dropped and the coroutine runs on by itself, possibly past the widget's
    // life, which is why _save guards itself with a QPointer.
    connect(save_, &QPushButton::clicked, this, [this] { _save(); });

    _load();
}

// Loads again on later shows, so inputs plugged in or removed while the picker was hidden are
// picked up.
void AudioInputPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first show is the constructor's load.
    if (std::exchange(shownBefore_, true))
        _load();
}

// Fetches the device list and refills the state from it. Loads may overlap, as one can start from
// a show event, a Levels click or a save, and only the newest may apply its reply.
QCoro::Task<> AudioInputPicker::_load() {
    QPointer<AudioInputPicker> self(this);
    // A local copy keeps the client alive across the co_await even if the picker is destroyed
    // meanwhile.
    const std::shared_ptr<WorkerClient> client = client_;
    // If load 3 is still waiting when load 4 starts, round_ is 4 when the reply to 3 arrives, so
    // that reply is dropped and loading_ is left for load 4 to clear.
    const int round = ++round_;
    loading_ = true;
    _sync();
    std::optional<QJsonObject> loaded;
    try {
        auto asked = service(client).audioDevices();
        loaded = co_await std::move(asked);
    } catch (const std::exception&) {
    }
    // self has to be tested first: round_ is a member, and reading it after the widget is gone
    // would be undefined behaviour.
    if (!self || round != round_)
        co_return;
    loading_ = false;
    // document_ is left alone on failure, so a list loaded earlier stays on screen with the
    // message below it.
    if (!loaded) {
        message_ =
            QStringLiteral("Tessil couldn't list this %1's audio inputs.").arg(computerWord());
        _sync();
        co_return;
    }
    document_ = *loaded;
    message_.reset();
    // Missing audio support sets a message but doesn't end the load; the saved choice and map in
    // the reply are still applied.
    if (loaded->value("support_missing").toBool()) {
        const QString text = loaded->value("support_text").toString();
        message_ = text.isEmpty() ? defaultSupportText : text;
    }
    // An unsaved choice outlives a reload; without this test, showing the dialog again or reading
    // levels would put the saved input back.
    if (!choiceEdited_)
        chosen_ = loaded->value("saved").toObject().value("device").toString();
    if (!mapEdited_) {
        // Rebuilt from scratch so channels absent from the reply disappear. A map of {"1": 17,
        // "2": 0, "x": 5} gives box 1 the text "17", leaves box 2 empty and skips "x".
        boxes_.clear();
        const QJsonObject map = loaded->value("channel_map").toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            bool isChannel = false;
            const int channel = it.key().toInt(&isChannel);
            if (!isChannel || channel < 1 || channel > shownAtMost::audioChannels)
                continue;
            const int console = integerOf(it.value());
            boxes_.insert(channel, console == 0 ? QString() : QString::number(console));
        }
    }
    _sync();
}

// The device name is taken by value because the reload can rebuild the rows and delete the button
// whose handler started this, along with the name captured there.
QCoro::Task<> AudioInputPicker::_readLevels(QString device) {
    QPointer<AudioInputPicker> self(this);
    const std::shared_ptr<WorkerClient> client = client_;
    // While this is set, _syncLevels disables the Levels buttons of all rows, so one reading runs
    // at a time.
    reading_ = device;
    _sync();
    // Reloading first means the channel count below comes from a fresh list if the load succeeds.
    auto reloaded = _load();
    co_await std::move(reloaded);
    if (!self)
        co_return;
    // Gone since: the list now says so, and there is nothing to read.
    if (const int channels = _channelsOf(device); channels > 0) {
        std::optional<QJsonObject> reply;
        try {
            auto asked = service(client).audioLevels(device, channels);
            reply = co_await std::move(asked);
        } catch (const std::exception&) {
        }
        if (!self)
            co_return;
        if (reply) {
            QList<double> peaks;
            for (const QJsonValue& peak : reply->value("peak_dbfs").toArray()) {
                if (peaks.size() == shownAtMost::audioChannels)
                    break;
                // An unreadable peak is kept as NaN instead of being left out, so the peaks after
                // it keep their positions.
                peaks.append(realNumber(peak));
            }
            levels_.insert(device, peaks);
        } else {
            message_ = QStringLiteral("Levels aren't available right now — try again after the "
                                      "service.");
        }
    }
    reading_.reset();
    _sync();
}

// Returns the first channel whose text can't be sent as a number. "", " 12 " and "0" pass; "1a",
// "-3" and a number too large for an int are reported.
std::optional<int> AudioInputPicker::_unreadableBox() const {
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
        const QString text = it.value().trimmed();
        bool isNumber = false;
        const int number = text.toInt(&isNumber);
        if (!text.isEmpty() && (!isNumber || number < 0))
            return it.key();
    }
    return std::nullopt;
}

// Checks the map, sends the choice, reloads, then notifies through onChanged_. A failed send
// leaves the edits and their flags as they were, so Save can be pressed again.
QCoro::Task<> AudioInputPicker::_save() {
    QPointer<AudioInputPicker> self(this);
    const std::shared_ptr<WorkerClient> client = client_;
    savedNote_.reset();
    if (const std::optional<int> channel = mapEdited_ ? _unreadableBox() : std::nullopt) {
        // Saved as it stands, a typo would quietly become "no channel".
        message_ = QStringLiteral("USB %1: “%2” isn't a console channel number. Type a number, "
                                  "or leave the box empty.")
                       .arg(QString::number(*channel), boxes_.value(*channel).trimmed());
        // Syncing first gives every entry of boxes_ a field, which the mapFields_ lookups below
        // depend on.
        _sync();
        // The section has to be open before the focus moves, since a field in a hidden body
        // couldn't show it.
        if (!mapToggle_->isChecked())
            mapToggle_->setChecked(true);
        mapFields_.value(*channel)->setFocus(Qt::OtherFocusReason);
        mapFields_.value(*channel)->selectAll();
        co_return;
    }
    // The following _sync disables Save, which stays off until the reload and the onChanged_
    // callback have finished.
    saving_ = true;
    _sync();
    std::optional<QJsonObject> inputMap;
    // An untouched map is passed as nullopt rather than as a copy of what was loaded.
    if (mapEdited_) {
        inputMap.emplace();
        // An empty box converts to 0, the same value _load turns back into an empty box, so it
        // survives the round trip.
        for (auto it = boxes_.begin(); it != boxes_.end(); ++it)
            inputMap->insert(QString::number(it.key()), it.value().trimmed().toInt());
    }
    bool saved = false;
    try {
        // The channel count sent is 0 for the console's own card and for a chosen input that isn't
        // in the current list.
        auto sent = service(client).setAudioDevice(chosen_, _channelsOf(chosen_), inputMap);
        co_await std::move(sent);
        saved = true;
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    if (saved) {
        // Both flags must be cleared before the reload, because _load refills chosen_ and boxes_
        // only while they are false.
        choiceEdited_ = mapEdited_ = false; // what was sent is the service's now
        auto reloaded = _load();
        co_await std::move(reloaded);
        if (!self)
            co_return;
        savedNote_ = QStringLiteral("Saved — Tessil uses this input from the next service.");
        _sync();
        auto changed = onChanged_();
        co_await std::move(changed);
        if (!self)
            co_return;
    } else {
        message_ = QStringLiteral("The audio input couldn't be saved.");
    }
    saving_ = false;
    _sync();
}

// Gives 0 for the empty name, before any document has loaded and for an unlisted device;
// _readLevels and _syncOptions take 0 to mean there is nothing to measure.
int AudioInputPicker::_channelsOf(const QString& device) const {
    if (device.isEmpty() || !document_)
        return 0;
    for (const QJsonValue& entry : document_->value("devices").toArray())
        if (entry["name"].toString() == device)
            return integerOf(entry["channels"]);
    return 0;
}

// Needs document_ to be set. The empty name that leads the list stands for the console's own card.
// With devices A and B, and C both saved and chosen, the result is "", A, B, C: the contains check
// keeps C from appearing twice.
QStringList AudioInputPicker::_optionNames() const {
    QStringList names{QString()};
    const QJsonArray devices = document_->value("devices").toArray();
    for (qsizetype i = 0; i < std::min<qsizetype>(devices.size(), shownAtMost::audioInputs); ++i)
        names.append(devices[i]["name"].toString());
    // The saved input and the one being chosen stay offered while they are unplugged.
    const QString saved = document_->value("saved").toObject().value("device").toString();
    for (const QString& kept : {saved, chosen_})
        if (!kept.isEmpty() && !names.contains(kept))
            names.append(kept);
    return names;
}

// Needs document_ to be set. The empty name is described by the reply's "default" entry: no device
// name, a name that is present, or a name that isn't connected.
QString AudioInputPicker::_subtitle(const QString& device) const {
    if (device.isEmpty()) {
        const QJsonObject card = document_->value("default").toObject();
        const QString name = card.value("device").toString();
        if (name.isEmpty())
            return QStringLiteral("None found for this console — pick an input below.");
        if (card.value("present").toBool())
            return QStringLiteral("Right now: %1").arg(name);
        return QStringLiteral("Looking for %1 — not connected right now.").arg(name);
    }
    for (const QJsonValue& entry : document_->value("devices").toArray())
        if (entry["name"].toString() == device)
            return inputsText(integerOf(entry["channels"]));
    return QStringLiteral("Not on this %1 right now").arg(computerWord());
}

void AudioInputPicker::_sync() {
    // Only the wait for a first document shows the bar; later reloads leave the current list in
    // place without it.
    setShown(progress_, loading_ && !document_);
    setShown(column_, document_.has_value());
    setTextIfChanged(error_, message_.value_or(QString()));
    setShown(error_, message_.has_value());
    if (!document_)
        return;
    // Comparing with an explicit false keeps the note hidden when the reply has no "enabled"
    // field; toBool would read a missing field as false and show it.
    setShown(offNote_, document_->value("enabled") == QJsonValue(false));
    // The cap is cast to a signed type so that a short list gives a negative result instead of
    // wrapping round to a huge count.
    const qsizetype left =
        document_->value("devices").toArray().size() - qsizetype(shownAtMost::audioInputs);
    if (left > 0)
        setTextIfChanged(notShown_, notShownText(left));
    setShown(notShown_, left > 0);
    _syncOptions();
    _syncChannelMap();
    save_->setEnabled(!saving_);
    setTextIfChanged(savedLine_, savedNote_.value_or(QString()));
    setShown(savedLine_, savedNote_.has_value());
}

// Rows are rebuilt only when the names or their order change; otherwise the same widgets are
// updated, so a refresh doesn't take away keyboard focus.
void AudioInputPicker::_syncOptions() {
    const QStringList names = _optionNames();
    QStringList shown;
    for (const Option& option : options_)
        shown.append(option.device);
    if (shown != names) {
        for (const Option& option : options_) {
            // Deleting the row also deletes its radio button, subtitle and Levels button. The bars
            // are a child of column_, so they need their own delete, which does nothing when the
            // pointer is null.
            delete option.choice->parentWidget();
            delete option.bars;
        }
        options_.clear();
        for (const QString& device : names) {
            auto* row = new QWidget(column_);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* text = new QVBoxLayout;
            text->setSpacing(0);
            Option option{device, new QRadioButton(row), smallText(QString(), "", row)};
            const QString name =
                device.isEmpty() ? QStringLiteral("The console's own USB card") : device;
            // A button keeps its whole text: a long name is cut here, whole in the tooltip; an
            // "&" in a name is a character, not a shortcut.
            const QFontMetrics metrics = option.choice->fontMetrics();
            // The limit is about 40 average characters; cutting in the middle keeps the start and
            // the end of the name readable.
            const QString shown =
                metrics.elidedText(name, Qt::ElideMiddle, 40 * metrics.averageCharWidth());
            option.choice->setText(literalCaption(shown));
            if (shown != name) {
                option.choice->setToolTip(name);
                option.choice->setAccessibleName(name);
            }
            option.choice->setObjectName(device.isEmpty() ? QStringLiteral("audio-device-default")
                                                          : "audio-device-" + device);
            option.subtitle->setObjectName(option.choice->objectName() + "-subtitle");
            option.subtitle->setContentsMargins(24, 0, 0, 0);
            wrapWithin(option.subtitle); // may name an input
            group_->addButton(option.choice);
            connect(option.choice, &QRadioButton::toggled, this, [this, device](bool on) {
                // Only the operator checks an option other than the chosen one.
                if (on && device != chosen_) {
                    chosen_ = device;
                    choiceEdited_ = true;
                }
            });
            text->addWidget(option.choice);
            text->addWidget(option.subtitle);
            line->addLayout(text, 1);
            const int channels = _channelsOf(device);
            if (channels > 0) {
                option.levels =
                    kindButton(QStringLiteral("Levels"), "levels-" + device, "text", row);
                connect(option.levels, &QPushButton::clicked, this,
                        [this, device] { _readLevels(device); });
                line->addWidget(option.levels, 0, Qt::AlignTop);
                option.bars = new LevelBars(column_);
                option.bars->setObjectName("level-bars-" + device);
            }
            optionsBox_->addWidget(row);
            if (option.bars)
                optionsBox_->addWidget(option.bars);
            // Appended last because the list stores a copy: a levels or bars pointer set
            // afterwards would not reach it.
            options_.append(option);
        }
    }
    for (Option& option : options_) {
        setTextIfChanged(option.subtitle, _subtitle(option.device));
        // The exclusive group unchecks the previous row. As chosen_ already equals this device,
        // the toggled handler doesn't count the change as an edit.
        if (option.device == chosen_ && !option.choice->isChecked())
            option.choice->setChecked(true);
        _syncLevels(option);
    }
}

void AudioInputPicker::_syncLevels(Option& option) {
    if (!option.levels)
        return;
    const bool listening = reading_ == option.device;
    option.levels->setText(listening ? QStringLiteral("Listening…") : QStringLiteral("Levels"));
    option.levels->setEnabled(!reading_);
    const auto known = levels_.constFind(option.device);
    // Bars stay hidden until a reading for this device exists, and an earlier reading stays
    // visible while a new one runs.
    setShown(option.bars, known != levels_.constEnd());
    if (known != levels_.constEnd())
        option.bars->setPeaks(*known);
}

void AudioInputPicker::_syncChannelMap() {
    setTextIfChanged(mapSubtitle_,
                     document_->value("routing_read").toBool()
                         ? QStringLiteral("Read from the console's card routing at the start of "
                                          "each service. Fill this in only to override it.")
                         : QStringLiteral("USB channel → console channel. Leave a box empty when "
                                          "that USB channel carries no console channel."));
    // Fields are recreated only when the set of channels changes, so typing, which alters just the
    // text, never destroys the field in use.
    if (mapFields_.keys() != boxes_.keys()) {
        for (QLineEdit* field : std::as_const(mapFields_))
            delete field->parentWidget();
        mapFields_.clear();
        for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
            const int channel = it.key();
            auto* cell = new QWidget(mapBody_);
            auto* stack = new QVBoxLayout(cell);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(2);
            auto* label = plainLabel(QStringLiteral("USB %1").arg(channel), cell);
            auto* field = new QLineEdit(cell);
            field->setObjectName(QStringLiteral("map-%1").arg(channel));
            field->setFixedWidth(52);
            field->setInputMethodHints(Qt::ImhDigitsOnly);
            field->setAccessibleName(label->text());
            label->setBuddy(field);
            // textEdited fires for typing but not for setText, so filling the fields from boxes_
            // below doesn't mark the map as edited.
            connect(field, &QLineEdit::textEdited, this, [this, channel](const QString& text) {
                boxes_[channel] = text;
                mapEdited_ = true;
            });
            stack->addWidget(label);
            stack->addWidget(field);
            mapBody_->layout()->addWidget(cell);
            mapFields_.insert(channel, field);
        }
    }
    // Text is set only where it differs, because setText moves the cursor to the end and would
    // disturb someone typing in the middle of a number.
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it)
        if (mapFields_[it.key()]->text() != it.value())
            mapFields_[it.key()]->setText(it.value());
}
