/*
 * Turns peak readings into small vertical bars and a line of summary text. Each list of peaks
 * given to LevelBars first adjusts the number of meters, then hands each peak to its meter, which
 * keeps only the fill fraction and repaints when that changes. The cells and meters are parallel
 * lists, a cell owning the meter and number at the same position.
 */
#include "views/level_meter.h"

#include "theme/suite_theme.h"
#include "views/common.h"
#include "views/flow_layout.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
constexpr double floorDbfs = -60.0;
} // namespace

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
    setFixedSize(12, 36);
}

double LevelMeter::fillOf(double peakDbfs) {
    // std::clamp would hand a NaN through, and a stored NaN never equals the next fill, so the
    // reading counts as empty.
    if (std::isnan(peakDbfs))
        return 0;
    // −15 dBFS gives (−15 + 60) / 60 = 0.75; readings above 0 stay at 1, those under the floor at
    // 0.
    return std::clamp((peakDbfs - floorDbfs) / -floorDbfs, 0.0, 1.0);
}

bool LevelMeter::hasSignal(double peakDbfs) {
    return peakDbfs > floorDbfs; // false for NaN
}

void LevelMeter::setPeak(double peakDbfs) {
    const double fill = fillOf(peakDbfs);
    if (fill == fill_)
        return;
    fill_ = fill;
    update();
}

void LevelMeter::paintEvent(QPaintEvent*) {
    const SuiteColors colors = suiteColors(isDarkPalette(palette()));
    QPainter painter(this);
    painter.fillRect(rect(), colors.surfaceContainerHighest);
    // At 0.75 of 36 this is 27, painted from y = 9 down to the bottom edge.
    const int filled = int(std::round(height() * fill_));
    painter.fillRect(QRect(0, height() - filled, width(), filled), colors.primary);
}

LevelBars::LevelBars(QWidget* parent)
    : QWidget(parent), summary_(smallText(QString(), "level-summary", this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 4, 0, 4);
    column->setSpacing(6);
    auto* rowWidget = new QWidget(this);
    row_ = new FlowLayout(rowWidget, 6);
    column->addWidget(rowWidget);
    column->addWidget(summary_);
}

void LevelBars::setPeaks(const QList<double>& peaks) {
    while (meters_.size() > peaks.size()) {
        // The pointer is dropped first; deleting the cell then destroys the meter, its child.
        meters_.removeLast();
        delete cells_.takeLast();
    }
    while (meters_.size() < peaks.size()) {
        auto* cell = new QWidget(row_->parentWidget());
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* meter = new LevelMeter(cell);
        meter->setObjectName(QStringLiteral("level-%1").arg(meters_.size() + 1));
        auto* number = plainLabel(QString::number(meters_.size() + 1), cell);
        QFont font = number->font();
        font.setPointSize(9);
        number->setFont(font);
        stack->addWidget(meter, 0, Qt::AlignHCenter);
        stack->addWidget(number, 0, Qt::AlignHCenter);
        row_->addWidget(cell);
        cells_.append(cell);
        meters_.append(meter);
    }
    int withSignal = 0;
    for (qsizetype i = 0; i < peaks.size(); ++i) {
        meters_[i]->setPeak(peaks[i]);
        withSignal += LevelMeter::hasSignal(peaks[i]) ? 1 : 0;
    }
    setTextIfChanged(
        summary_,
        withSignal == 0
            ? QStringLiteral("No signal on any channel.")
            : QStringLiteral("%1 of %2 channels have signal.").arg(withSignal).arg(peaks.size()));
}
