/*
 * Draws the splash mark and animates its reveal. The animation feeds setProgress, which stores t
 * and asks for a repaint when the phases differ from those before. Painting turns t into phases,
 * the phases into a stretch of the stroke, and the stretch into a clip through which the wave is
 * filled. The reveal functions work from their arguments alone, so the same progress gives the
 * same stretch.
 */
#include "views/tessil_splash.h"

#include "theme/suite_theme.h"

#include <QEasingCurve>
#include <QImage>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace {
// Slack for rounding when the ends of a range are compared with 0 and 1.
constexpr double nearly = 1e-9;

double unit(double x) {
    return std::clamp(x, 0.0, 1.0);
}

// The standard ease-in timing curve, cubic-bezier(0.42, 0, 1, 1).
const QEasingCurve& easeIn() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

// Moves `end` away from `middle` along the line through both. Where the two coincide there is no
// direction, and `end` stays.
QPointF pushedOut(QPointF end, QPointF middle, double by) {
    const QPointF out = end - middle;
    const double length = std::hypot(out.x(), out.y());
    return length > 0 ? end + out / length * by : end;
}

// A circle as a polygon running the same way round as the stroke's outline, so that the
// winding rule unites them.
QPolygonF circle(QPointF centre, double radius, bool clockwise) {
    constexpr int points = 64;
    QPolygonF polygon;
    for (int i = 0; i < points; ++i) {
        const double angle = (clockwise ? 1 : -1) * 2 * M_PI * i / points;
        polygon << centre + radius * QPointF(std::cos(angle), std::sin(angle));
    }
    return polygon;
}

// The shoelace sum. With y pointing down, a positive area means clockwise on screen: (0,0), (1,0),
// (1,1) runs right, then down, and gives 0.5.
double signedArea(const QPolygonF& polygon) {
    double area = 0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF& p = polygon[i];
        const QPointF& q = polygon[(i + 1) % polygon.size()];
        area += p.x() * q.y() - q.x() * p.y();
    }
    return area / 2;
}
} // namespace

// Clamping holds each phase at 0 before its stretch of t and at 1 after it. At t = 0.46 grow is
// done, settle is halfway, which the out-cubic curve turns into 0.875, and arch is still 0.
reveal::Phases reveal::phasesAt(double t) {
    static const QEasingCurve inOutSine(QEasingCurve::InOutSine);
    static const QEasingCurve outCubic(QEasingCurve::OutCubic);
    return {inOutSine.valueForProgress(unit(t / 0.29)),
            outCubic.valueForProgress(unit((t - 0.29) / 0.34)),
            easeIn().valueForProgress(unit((t - 0.63) / 0.15))};
}

bool reveal::Range::whole() const {
    return from <= nearly && to >= 1 - nearly;
}

// With both phases at 0 the ends meet at the valley and the range is empty. With both at 1 they
// lie 0.50113 and 0.49887 from it, together a stroke length of 1.
reveal::Range reveal::rangeOf(const Phases& phases) {
    return {mark::valleyS - 0.41079 * phases.grow - 0.09034 * phases.settle,
            mark::valleyS + 0.40852 * phases.grow + 0.09035 * phases.settle};
}

// Needs at least two rungs in ascending s. With rungs at 0, 0.5 and 1, s = 0.25 falls between the
// first two and gets the points halfway between theirs; an s beyond the ends gets the points of
// the end rung.
mark::Rung reveal::sectionAt(const QVector<mark::Rung>& rungs, double s) {
    // The first rung whose follower reaches s, among all but the last two; else the last pair.
    const auto last = rungs.end() - 1;
    const auto follower = std::lower_bound(rungs.begin() + 1, last, s,
                                           [](const mark::Rung& r, double v) { return r.s < v; });
    const mark::Rung& lo = *(follower - 1);
    const mark::Rung& hi = *follower;
    const double span = hi.s - lo.s;
    const double f = span > 0 ? unit((s - lo.s) / span) : 0;
    return {s, lo.a + (hi.a - lo.a) * f, lo.b + (hi.b - lo.b) * f};
}

QPainterPath reveal::clipBetween(const QVector<mark::Rung>& rungs, double from, double to) {
    constexpr double margin = 0.002; // covers the antialiased edge
    QVector<mark::Rung> sections{sectionAt(rungs, from)};
    // Strictly between, as the sections at `from` and `to` are added on their own and would
    // otherwise come twice.
    for (const mark::Rung& rung : rungs)
        if (rung.s > from && rung.s < to)
            sections.append(rung);
    sections.append(sectionAt(rungs, to));

    QPolygonF outline;
    for (const mark::Rung& section : sections)
        outline << pushedOut(section.a, section.middle(), margin);
    // Back along the b side in reverse, so that the outline runs round the band instead of
    // crossing it.
    for (auto section = sections.rbegin(); section != sections.rend(); ++section)
        outline << pushedOut(section->b, section->middle(), margin);
    QPainterPath clip;
    clip.setFillRule(Qt::WindingFill);
    clip.addPolygon(outline);
    clip.closeSubpath();

    const bool clockwise = signedArea(outline) > 0;
    for (const mark::Rung& end : {sections.front(), sections.back()}) {
        // Round ends only where the cross-section is about the stroke's width; long oblique
        // ones would bulge.
        const double half = end.halfLength();
        // A half-length equal to the stroke's gives 2, clamped to a full cap; 1.15 times that
        // gives a cap of half the radius, and from 1.2 times on there is none.
        const double roundness = unit((1.2 - half / mark::halfWidth) / 0.1);
        if (half * roundness > 0) {
            clip.addPolygon(circle(end.middle(), half * roundness + margin, clockwise));
            clip.closeSubpath();
        }
    }
    return clip;
}

TessilSplash::TessilSplash(double size, bool reducedMotion, QWidget* parent) : TwoToneView(parent) {
    setObjectName(QStringLiteral("splash-logo"));
    setFixedSize(qRound(size), qCeil(size * mark::height));
    if (reducedMotion) {
        progress_ = 1;
        return;
    }
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(reveal::durationMs);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toDouble()); });
}

void TessilSplash::setProgress(double t) {
    t = unit(t);
    // Past the last phase nothing moves, so nothing is repainted.
    const bool moved = reveal::phasesAt(t) != reveal::phasesAt(progress_);
    progress_ = t;
    if (moved)
        update();
}

TwoToneView::Tones TessilSplash::tones() const {
    const bool dark = isDarkPalette(palette());
    const SuiteColors c = suiteColors(dark);
    QColor arch = c.onSurface;
    arch.setAlphaF(0.25);
    return {dark ? c.onSurface : c.primary, arch};
}

void TessilSplash::showEvent(QShowEvent* event) {
    TwoToneView::showEvent(event);
    // A finished animation stays at its end time, so showing the splash again does not replay it.
    if (animation_ && animation_->state() == QAbstractAnimation::Stopped &&
        animation_->currentTime() == 0)
        animation_->start();
}

void TessilSplash::paintEvent(QPaintEvent*) {
    // The splash draws the mark moved up so that it starts at the peaks' tops.
    if (!shapes_)
        shapes_.reset(new Shapes{mark::wave().translated(0, -mark::top),
                                 mark::arch().translated(0, -mark::top), mark::rungs()});
    const Tones tones = paintedTones();

    // Each frame is drawn on an image of its own: filling shapes this large grows a paint
    // engine's buffers, and the window's engine would keep them long after the splash.
    const qreal ratio = devicePixelRatioF();
    // The image has the screen's real pixels; the ratio set on it lets the painter work in widget
    // coordinates.
    QImage frame(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    _paintFrame(frame, *shapes_, tones);
    QPainter(this).drawImage(0, 0, frame);
}

void TessilSplash::_paintFrame(QImage& frame, const Shapes& shapes, const Tones& tones) const {
    const auto& [wave, arch, rungs] = shapes;
    const auto& [waveColour, archColour] = tones;
    const reveal::Phases phases = reveal::phasesAt(progress_);
    const reveal::Range range = reveal::rangeOf(phases);
    // The mark is one unit wide. At size 180 the widget is 151 high, which would allow a scale of
    // about 180.7, so the width decides and the spare height is split above and below.
    const double scale = std::min<double>(width(), height() / mark::height);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate((width() - scale) / 2, (height() - scale * mark::height) / 2);
    painter.scale(scale, scale);

    if (phases.arch > 0) {
        QColor faded = archColour;
        faded.setAlphaF(faded.alphaF() * phases.arch);
        painter.fillPath(arch, faded);
    }
    if (range.empty())
        return;
    // The painter is scaled by now, so the clip is in the same units as the wave.
    if (!range.whole())
        painter.setClipPath(reveal::clipBetween(rungs, range.from, range.to));
    painter.fillPath(wave, waveColour);
}
