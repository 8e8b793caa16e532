#include "screens/mode_card.h"

#include "base/json_read.h"
#include "theme/suite_theme.h"
#include "views/info_card.h"
#include "views/ticking_label.h"
#include "wording/language.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The countdown fills its own background with the card's Control Mode fill, so a tick repaints
// the label alone and not the rounded card beneath it.
class Countdown : public TickingLabel {
public:
    explicit Countdown(QWidget* parent = nullptr) : TickingLabel(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    QColor fill() const override { return suiteColors(isDarkPalette(palette())).warnContainer; }
};

// Countdowns that differ only in their digits take the same room.
QString digitsAsZeros(QString text) {
    for (QChar& c : text)
        if (c.isDigit())
            c = QLatin1Char('0');
    return text;
}
} // namespace

ModeCard::ModeCard(QWidget* parent)
    : InfoCard("mode-card", QStringLiteral("Safe Mode"), new QWidget, new Countdown, nullptr,
               parent) {
    setProperty("mode", "safe");
    remaining_ = static_cast<TickingLabel*>(trailing());
    remaining_->setObjectName("apply-remaining");
    remaining_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* column = bodyColumn(12);
    text_ = plainLabel(body());
    text_->setObjectName("mode-text");
    text_->setWordWrap(true);
    column->addWidget(text_);
    arm_ = new QPushButton(QStringLiteral("Switch to Control Mode…"), body());
    arm_->setObjectName("arm");
    disarm_ = new QPushButton(QStringLiteral("Back to Safe Mode"), body());
    disarm_->setObjectName("disarm");
    disarm_->setProperty("kind", "tonal");
    column->addWidget(arm_, 0, Qt::AlignLeft);
    column->addWidget(disarm_, 0, Qt::AlignLeft);
    arm_->installEventFilter(this);
    disarm_->installEventFilter(this);
    connect(arm_, &QPushButton::clicked, this, &ModeCard::armRequested);
    connect(disarm_, &QPushButton::clicked, this, &ModeCard::disarmRequested);
}

void ModeCard::present(const TessilStatus& status, bool busy, double remainingS) {
    const bool armed = status.armed();
    setStyleProperty(this, "mode", armed ? QStringLiteral("control") : QStringLiteral("safe"));
    const QString title = modeLabel(status.mode());
    const bool changed = titleLabel()->text() != title;
    setTitle(title);
    if (changed)
        announce(titleLabel());
    showRemaining(status, remainingS);
    setShown(remaining_, armed);
    QString text;
    if (armed)
        text = QStringLiteral("An AI you've allowed can change head-amp gain, faders and mutes — "
                              "eased in, at most %1 dB per change, and logged.")
                   .arg(asText(status.config(), "max_step_db", "a few"));
    else if (status.canApply())
        text = QStringLiteral("Reads only. Switch to Control Mode to let an AI you've allowed make "
                              "small, logged changes for %1.")
                   .arg(controlModeSpan(status.applyTtlMinutes()));
    else
        text = QStringLiteral(
            "Reads only. This console stays in Safe Mode — Control Mode isn't available here.");
    setTextIfChanged(text_, text);
    // Enabled first, and shown before the other hides: the focus passes from one to the other.
    arm_->setEnabled(status.ready() && status.canApply() && !busy);
    disarm_->setEnabled(!busy);
    setShown(arm_, !armed);
    setShown(disarm_, armed);
    if (shownArmed_ && *shownArmed_ != armed)
        swapped_.start();
    shownArmed_ = armed;
}

bool ModeCard::eventFilter(QObject* watched, QEvent* event) {
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && (watched == arm_ || watched == disarm_) && swapped_.isValid() &&
        swapped_.elapsed() < QApplication::doubleClickInterval())
        return true;
    return InfoCard::eventFilter(watched, event);
}

void ModeCard::showRemaining(const TessilStatus& status, double remainingS) {
    if (!status.armed())
        return;
    const QString text = modeChip(status, remainingS);
    // Room for two-digit minutes, and more once a longer time comes; the room is kept as the
    // time runs down, so nothing beside it moves and it is measured once per width.
    if (text.size() > reservedFor_.size()) {
        QString widest = digitsAsZeros(modeChip(status, 99 * 60 + 59));
        if (text.size() > widest.size())
            widest = digitsAsZeros(text);
        if (widest.size() > reservedFor_.size()) {
            reservedFor_ = widest;
            remaining_->reserveFor(widest);
        }
    }
    setTextIfChanged(remaining_, text);
}
