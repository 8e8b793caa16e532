#include "theme/brand_mark.h"

#include "theme/suite_theme.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

QFont suiteWordmarkFont(double size) {
    QFont font;
    font.setPixelSize(qRound(size));
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return font;
}

QLabel* suiteWordmark(double size, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("Tessil"), parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("wordmark", true);
    label->setFont(suiteWordmarkFont(size));
    return label;
}

namespace {
struct Cubic {
    QPointF p0, c1, c2, p1;

    QPointF at(double t) const {
        const double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
    }
    QPointF slope(double t) const {
        const double u = 1 - t;
        return 3 * u * u * (c1 - p0) + 6 * u * t * (c2 - c1) + 3 * t * t * (p1 - c2);
    }
    // The same piece seen in a mirror at x = 0.5, run the other way.
    Cubic mirrored() const {
        const auto flip = [](QPointF p) { return QPointF(1 - p.x(), p.y()); };
        return {flip(p1), flip(c2), flip(c1), flip(p0)};
    }
};

using Spine = QVector<Cubic>;

constexpr double crest = mark::top + mark::halfWidth;      // centre line at the peaks
constexpr double ground = 1 - mark::top - mark::halfWidth; // centre line on the bottom edge
constexpr double archHalfWidth = 0.038;

// Left half and its mirror image, run on from the valley bottom.
Spine symmetric(const Spine& left) {
    Spine whole = left;
    for (auto piece = left.rbegin(); piece != left.rend(); ++piece)
        whole.append(piece->mirrored());
    return whole;
}

// The wave's centre line: up from the bottom edge at the left, over a peak, down into the
// valley and the same again mirrored.
Spine waveSpine() {
    const QPointF foot(mark::halfWidth, 1 - mark::top); // the outer edge runs along x = 0
    const QPointF peak(0.22, crest);
    const QPointF leg(0.38, 0.72);
    const QPointF valley(0.5, ground);
    // Control arms long enough that the inner edge stays round at the peak and in the valley.
    const Cubic rise{foot, QPointF(mark::halfWidth, 0.46), peak - QPointF(0.15, 0), peak};
    const Cubic fall{peak, peak + QPointF(0.15, 0), QPointF(leg.x(), crest + 0.3), leg};
    const Cubic dip{leg, leg + QPointF(0, 0.55 * (ground - leg.y())),
                    valley - QPointF(0.55 * (valley.x() - leg.x()), 0), valley};
    return symmetric({rise, fall, dip});
}

// The arch's centre line; its feet stand behind the wave's inner legs.
Spine archSpine() {
    const QPointF foot(0.385, 0.4);
    const QPointF top(0.5, mark::top + archHalfWidth);
    return symmetric({{foot, foot - QPointF(0, 0.17), top - QPointF(0.075, 0), top}});
}

// The outline of a spine widened to a band; curves are flattened at a fine scale because
// Qt's flattening tolerance is absolute.
QPainterPath bandAround(const Spine& spine, double halfWidth) {
    constexpr double fine = 1000;
    QPainterPath line(spine.front().p0 * fine);
    for (const Cubic& piece : spine)
        line.cubicTo(piece.c1 * fine, piece.c2 * fine, piece.p1 * fine);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * halfWidth * fine);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return QTransform::fromScale(1 / fine, 1 / fine).map(stroker.createStroke(line).simplified());
}

// Points along a spine by distance from its start.
class SpineWalk {
public:
    explicit SpineWalk(const Spine& pieces) : pieces_(pieces) {
        double length = 0;
        for (int p = 0; p < pieces_.size(); ++p) {
            QPointF last = pieces_[p].p0;
            for (int i = 0; i <= steps; ++i) {
                const double t = double(i) / steps;
                const QPointF next = pieces_[p].at(t);
                length += QLineF(last, next).length();
                last = next;
                table_.append({p, t, length});
            }
        }
    }

    double length() const { return table_.back().length; }

    // The point at a distance and the unit normal there, always on the same side of travel.
    std::pair<QPointF, QPointF> at(double distance) const {
        auto after = std::lower_bound(table_.begin(), table_.end(), distance,
                                      [](const Step& step, double d) { return step.length < d; });
        if (after == table_.end())
            after = table_.end() - 1;
        auto before = after == table_.begin() ? after : after - 1;
        if (before->piece != after->piece)
            before = after;
        const double span = after->length - before->length;
        const double f = span > 0 ? (distance - before->length) / span : 0;
        const double t = before->t + (after->t - before->t) * f;
        const Cubic& piece = pieces_[after->piece];
        const QPointF slope = piece.slope(t);
        const double norm = std::hypot(slope.x(), slope.y());
        return {piece.at(t), QPointF(slope.y(), -slope.x()) / norm};
    }

private:
    static constexpr int steps = 512;
    struct Step {
        int piece;
        double t;
        double length;
    };
    Spine pieces_;
    QVector<Step> table_;
};

QVector<mark::Rung> makeRungs() {
    const SpineWalk walk(waveSpine());
    const double half = walk.length() / 2;
    // Even steps along each half; the left half's last rung is the bottom of the valley.
    constexpr int perSide = 255;
    QVector<mark::Rung> rungs;
    const auto add = [&](double distance, double s) {
        const auto [point, normal] = walk.at(distance);
        const QPointF centre = point - QPointF(0, mark::top);
        rungs.append({s, centre + normal * mark::halfWidth, centre - normal * mark::halfWidth});
    };
    for (int i = 0; i < perSide; ++i) {
        const double f = double(i) / (perSide - 1);
        add(half * f, mark::valleyS * f);
    }
    for (int i = 1; i <= perSide; ++i) {
        const double f = double(i) / perSide;
        add(half * (1 + f), mark::valleyS + (1 - mark::valleyS) * f);
    }
    return rungs;
}
} // namespace

double mark::Rung::halfLength() const {
    return QLineF(a, b).length() / 2;
}

QPainterPath mark::wave() {
    return bandAround(waveSpine(), halfWidth);
}

QPainterPath mark::arch() {
    return bandAround(archSpine(), archHalfWidth);
}

QVector<mark::Rung> mark::rungs() {
    return makeRungs();
}

void paintMark(QPainter& painter, const QRectF& rect, const QColor& wave, const QColor& arch) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width(), rect.height());
    painter.fillPath(mark::arch(), arch);
    painter.fillPath(mark::wave(), wave);
    painter.restore();
}

TwoToneView::Tones TwoToneView::paintedTones() {
    painted_ = tones();
    return painted_;
}

void TwoToneView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        if (tones() != painted_)
            update();
        return;
    }
    QWidget::changeEvent(event);
}

SuiteMarkIcon::SuiteMarkIcon(int size, QWidget* parent) : TwoToneView(parent) {
    setFixedSize(size, size);
}

TwoToneView::Tones SuiteMarkIcon::tones() const {
    const SuiteColors c = suiteColors(isDarkPalette(palette()));
    return {c.primary, withAlpha(c.onSurface, 0.25)};
}

void SuiteMarkIcon::paintEvent(QPaintEvent*) {
    const Tones tones = paintedTones();
    const qreal ratio = devicePixelRatioF();
    if (drawn_.isNull() || drawnTones_ != tones || drawn_.devicePixelRatio() != ratio) {
        // Drawn on an image of its own that goes afterwards: a painted image keeps its paint
        // engine, whose buffers are many times the picture's size.
        QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paintMark(painter, QRectF(QPointF(), QSizeF(size())), tones.first, tones.second);
        }
        drawn_ = QPixmap::fromImage(image.copy());
        drawnTones_ = tones;
    }
    QPainter(this).drawPixmap(0, 0, drawn_);
}
