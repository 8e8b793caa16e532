#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QVector>
#include <QWidget>

class QLabel;

// The brand: the product's name set in its type, and the mark, as shapes and as views.

// The text style of the product's name, and a label "Tessil" in it.
QFont suiteWordmarkFont(double size = 18);
QLabel* suiteWordmark(double size = 18, QWidget* parent = nullptr);

// The mark: two even-odd shapes in the unit square (y down). The wave is a thick stroke
// with two peaks whose outer ends loop back into it; the arch sits between the peaks.
namespace mark {
constexpr double top = 0.08229;       // tops of the peaks and of the arch
constexpr double height = 0.83541;    // from the tops to the bottom edge
constexpr double halfWidth = 0.06043; // half the wave stroke's width
constexpr double valleyS = 0.50113;   // stroke position of the bottom of the central valley

// Both worked out afresh each call: they are large, so callers keep them only while they paint.
QPainterPath wave();
QPainterPath arch();

// One cross-section of the wave's stroke at position s along it, from end a to end b, in
// the splash's coordinates (the mark moved up by `top`).
struct Rung {
    double s = 0;
    QPointF a;
    QPointF b;
    QPointF middle() const { return (a + b) / 2; }
    double halfLength() const;
};
// 510 rungs from one end of the stroke (s 0) to the other (s 1), s rising; worked out
// afresh each call, for the splash to keep only while it lives.
QVector<Rung> rungs();
} // namespace mark

// A view painted in two colours of the theme, chosen by its palette; a palette change
// repaints it only when it changes one of them.
class TwoToneView : public QWidget {
    Q_OBJECT
public:
    using Tones = std::pair<QColor, QColor>;
    using QWidget::QWidget;

protected:
    virtual Tones tones() const = 0;
    // The tones to paint now; remembered to compare at the next palette change.
    Tones paintedTones();
    void changeEvent(QEvent* event) override;

private:
    Tones painted_;
};

// The small mark of the title rows: the wave in the primary colour, the arch in the
// on-surface colour at 25 %.
class SuiteMarkIcon : public TwoToneView {
    Q_OBJECT
public:
    explicit SuiteMarkIcon(int size = 26, QWidget* parent = nullptr);

protected:
    Tones tones() const override;
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap drawn_; // the mark at this size, kept instead of its shapes
    Tones drawnTones_;
};

// Paints the mark scaled to fill rect.
void paintMark(QPainter& painter, const QRectF& rect, const QColor& wave, const QColor& arch);
