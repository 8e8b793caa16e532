/*
 * Lets the user set a channel and a calibration path, sends them with the model name through the
 * given callback, and words the answer in a line under the fields. channel_ and model_ hold what
 * will be sent, while the path lives in its text field. The drop-down is only a view of channel_:
 * fill() and a user's choice change the number, and _showChannel() brings the box into line after
 * a fill. _save() reads all three and waits for the answer.
 */
#include "screens/calvio_card.h"

#include "base/json_read.h"
#include "views/info_card.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
QString channelText(int channel) {
    return QStringLiteral("Ch %1").arg(channel);
}
} // namespace

CalvioCard::CalvioCard(Save save, QWidget* parent)
    : InfoCard("calvio-card", QStringLiteral("Calvio · Reference mic"), new QWidget, nullptr,
               new TitleChip(QStringLiteral("Coming soon")), parent),
      send_(std::move(save)) {
    findChild<TitleChip*>()->setObjectName("calvio-coming-soon");
    auto* column = bodyColumn(0);
    auto* intro = plainLabel(QStringLiteral("Shared with Calvio. Used as the default reference-mic "
                                            "channel (24) when none is set."),
                             body());
    intro->setObjectName("calvio-text");
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(12);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* channelColumn = new QVBoxLayout;
    channelColumn->setSpacing(4);
    auto* channelCaption = plainLabel(QStringLiteral("Reference mic channel"), body());
    channelColumn->addWidget(channelCaption);
    channelBox_ = new QComboBox(body());
    channelBox_->setObjectName("ref-mic-channel");
    // Each item carries its channel number as data, since index and channel differ by one: index 0
    // is channel 1.
    for (int n = 1; n <= channels; ++n)
        channelBox_->addItem(channelText(n), n);
    channelCaption->setBuddy(channelBox_);
    channelBox_->setAccessibleName(channelCaption->text()); // a drop-down reads as its choice
    pressOnEnter(channelBox_);
    channelColumn->addWidget(channelBox_);
    row->addLayout(channelColumn, 1);
    auto* pathColumn = new QVBoxLayout;
    pathColumn->setSpacing(4);
    path_ = labelledField(pathColumn, QStringLiteral("Calibration file path"), QString(),
                          "cal-file-path");
    path_->setPlaceholderText(QStringLiteral("Sonarworks / REW .txt"));
    row->addLayout(pathColumn, 2);
    column->addLayout(row);

    // The wrapper holds the 8 pixels above the status line, so hiding it takes the gap away too.
    curveLine_ = new QWidget(body());
    auto* curveColumn = new QVBoxLayout(curveLine_);
    curveColumn->setContentsMargins(0, 8, 0, 0);
    curve_ = smallText(QString(), "cal-curve-status", curveLine_);
    curveColumn->addWidget(curve_);
    curveLine_->hide();
    column->addWidget(curveLine_);
    column->addSpacing(12);
    save_ = kindButton(QStringLiteral("Save ref mic settings"), "save-calvio-settings", "tonal",
                       body());
    column->addWidget(save_, 0, Qt::AlignLeft);

    // Choosing only sets the channel; Save sends it.
    connect(channelBox_, &QComboBox::activated, this,
            [this](int index) { channel_ = channelBox_->itemData(index).toInt(); });
    connect(save_, &QPushButton::clicked, this, [this] { _save(); });
    // Shows the starting channel, 24, before the first fill().
    _showChannel();
}

void CalvioCard::fill(const QJsonObject& source, bool withModel) {
    // The size is checked before the cast, because converting a double outside int's range is
    // undefined. 12.7 becomes 12; NaN, an infinity or 1e9 leaves the channel as it was.
    if (const std::optional<double> channel = jsonNumber(source, QStringLiteral("ref_mic_channel"));
        channel && std::isfinite(*channel) && std::abs(*channel) < 1e9)
        channel_ = int(std::trunc(*channel));
    // Any value with a text form; a missing one (or a list, an object) keeps the field.
    if (const QJsonValue path = source.value(QStringLiteral("cal_file_path"));
        path.isString() || path.isDouble() || path.isBool()) {
        const QString text = asText(source, QStringLiteral("cal_file_path"));
        // Setting even the same text would move the cursor to the end and clear the selection and
        // undo history, so a refresh leaves an unchanged field alone.
        if (path_->text() != text)
            path_->setText(text);
    }
    // An empty model keeps the one known so far, so a save still has a name to send.
    if (const QString model = jsonText(source, QStringLiteral("ref_mic_model"));
        withModel && !model.isEmpty())
        model_ = model;
    _showChannel();
}

void CalvioCard::_showChannel() {
    // A channel the drop-down does not offer shows as it is and is sent back unchanged.
    const int index = channelBox_->findData(channel_);
    // With channel 24 the index is 23 and the placeholder is empty. With channel 40 there is no
    // item, the index is -1, and the box shows "Ch 40" as its placeholder.
    channelBox_->setPlaceholderText(index < 0 ? channelText(channel_) : QString());
    if (channelBox_->currentIndex() != index)
        channelBox_->setCurrentIndex(index);
}

// The path field stays editable: a save under way works on its own copy of the path.
void CalvioCard::setBusy(bool busy) {
    channelBox_->setEnabled(!busy);
    save_->setEnabled(!busy);
}

// The first case that fits decides: no answer gives an empty text, then a loaded curve counts even
// if the path is empty, then comes an empty path. What remains is a failure, worded with the
// service's error or, if that is blank, with "check path".
QString CalvioCard::curveStatusText(const std::optional<QJsonObject>& answer, const QString& path) {
    if (!answer)
        return {};
    if (isTrue(*answer, QStringLiteral("cal_curve_loaded")))
        return QStringLiteral("Curve loaded into Tessil: %1 pts (%2)")
            .arg(asText(*answer, QStringLiteral("cal_point_count"), QStringLiteral("?")),
                 asText(*answer, QStringLiteral("cal_format"), QStringLiteral("cal")));
    if (path.isEmpty())
        return QStringLiteral("No cal file path — measure uses sensitivity only");
    const QString error = asText(*answer, QStringLiteral("cal_curve_error")).trimmed();
    return QStringLiteral("Curve not loaded: %1")
        .arg(error.isEmpty() ? QStringLiteral("check path") : error);
}

QCoro::Task<> CalvioCard::_save() {
    // The card may be destroyed while the save is awaited. The guard lives in the coroutine's
    // frame, so it can still be tested before a member is touched.
    QPointer<CalvioCard> self(this);
    // Kept for after the wait: the status line must speak of the path that was sent, not of what
    // has been typed since.
    const QString path = path_->text().trimmed();
    auto saving = send_(path, channel_, model_);
    const std::optional<QJsonObject> answer = co_await std::move(saving);
    if (!self)
        co_return;
    const QString text = curveStatusText(answer, path);
    setTextIfChanged(curve_, text);
    setShown(curveLine_, !text.isEmpty());
}
