#pragma once

#include <QList>
#include <QSize>
#include <QWidget>

class FlowLayout;
class QLabel;

// One channel's peak as a 12 × 36 track filled from the bottom: empty at −60 dBFS, full at 0.
class LevelMeter : public QWidget {
    Q_OBJECT
public:
    explicit LevelMeter(QWidget* parent = nullptr);
    void setPeak(double peakDbfs);
    double fill() const { return fill_; } // 0 … 1
    QSize sizeHint() const override { return {12, 36}; }

    static double fillOf(double peakDbfs);
    static bool hasSignal(double peakDbfs);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double fill_ = 0;
};

// One device's last reading: a wrapping row of meters numbered from 1, and how many carry
// signal. A new reading of as many channels repaints the same meters.
class LevelBars : public QWidget {
    Q_OBJECT
public:
    explicit LevelBars(QWidget* parent = nullptr);
    void setPeaks(const QList<double>& peaks);
    const QList<LevelMeter*>& meters() const { return meters_; }

private:
    FlowLayout* row_;
    QList<QWidget*> cells_;
    QList<LevelMeter*> meters_;
    QLabel* summary_;
};
