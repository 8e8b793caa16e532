#pragma once

#include "theme/brand_mark.h"

#include <memory>

class QImage;
class QVariantAnimation;

// The splash mark's reveal as a function of the animation value t (0 to 1): the wave grows
// from the bottom of the valley to both feet, curls into its loops, then the arch fades in.
namespace reveal {
constexpr int durationMs = 2400;

struct Phases {
    double grow = 0;   // p1, easing in and out over t 0 … 0.29
    double settle = 0; // p2, easing out over t 0.29 … 0.63
    double arch = 0;   // p3, easing in over t 0.63 … 0.78
    bool operator==(const Phases&) const = default;
};
Phases phasesAt(double t);

// The shown stretch of the wave's stroke, as stroke positions.
struct Range {
    double from = mark::valleyS;
    double to = mark::valleyS;
    bool whole() const;
    bool empty() const { return to <= from; }
};
Range rangeOf(const Phases& phases);

// The stroke's cross-section at s, interpolated between the rungs about it.
mark::Rung sectionAt(const QVector<mark::Rung>& rungs, double s);
// In the splash's coordinates: what of the wave shows for the stroke from one position to
// another, with round ends where the cross-sections are short.
QPainterPath clipBetween(const QVector<mark::Rung>& rungs, double from, double to);
} // namespace reveal

// The animated mark of the start-up splash, size wide and 0.83541 × size high. It plays once
// when first shown; with reduced motion it shows its last frame from the start.
class TessilSplash : public TwoToneView {
    Q_OBJECT
public:
    explicit TessilSplash(double size = 180, bool reducedMotion = false, QWidget* parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double t);

protected:
    Tones tones() const override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    // The reveal's geometry, held by the splash alone so that it goes when the splash does.
    struct Shapes {
        QPainterPath wave;
        QPainterPath arch;
        QVector<mark::Rung> rungs;
    };
    void _paintFrame(QImage& frame, const Shapes& shapes, const Tones& tones) const;
    std::unique_ptr<Shapes> shapes_;         // made at the first paint
    QVariantAnimation* animation_ = nullptr; // none with reduced motion
    double progress_ = 0;
};
