/*
 * Draws small icons in code, so that they take their colour from the palette in use. Each icon
 * function passes a drawing routine to lineIcon, which sets up a pen and has drawnPixmap run the
 * routine on a transparent 32 × 32 picture; coordinates are in that square, y growing downwards. A
 * finished icon keeps the colour it was drawn with. showLineIcon therefore attaches a ThemedIcon
 * to a label or button, which calls the icon function again after a palette change.
 */
#include "views/line_icons.h"

#include "theme/suite_theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>
#include <QtMath>
#include <functional>

QPixmap drawnPixmap(int side, const std::function<void(QPainter&)>& draw) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        draw(painter);
    }
    return QPixmap::fromImage(image.copy());
}

namespace {
QIcon lineIcon(const QColor& colour, const std::function<void(QPainter&)>& draw) {
    return QIcon(drawnPixmap(32, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Strokes reach 1.5 past their coordinates, so shapes stay at least that far from the
        // edges of the square. The round cap is what turns a drawPoint into a dot 3 across.
        painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(painter);
    }));
}

QIcon lineIcon(const QWidget* widget, const std::function<void(QPainter&)>& draw) {
    return lineIcon(suiteColors(isDarkPalette(widget->palette())).primary, draw);
}
} // namespace

QIcon chevronIcon(const QWidget* widget, bool up) {
    return lineIcon(widget, [up](QPainter& p) {
        const int tip = up ? 11 : 21, ends = up ? 21 : 11;
        p.drawPolyline(QPolygon({{8, ends}, {16, tip}, {24, ends}}));
    });
}

QIcon copyIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        p.drawRoundedRect(QRectF(11, 11, 14, 16), 3, 3);
        p.drawPolyline(QPolygon({{7, 21}, {7, 7}, {19, 7}}));
    });
}

QIcon qrCodeIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        // Three finder squares and a few modules.
        for (const QPoint corner : {QPoint(6, 6), QPoint(18, 6), QPoint(6, 18)})
            p.drawRect(QRect(corner, QSize(8, 8)));
        p.drawPoint(19, 19);
        p.drawPoint(25, 25);
        p.drawPoint(25, 19);
        p.drawPoint(19, 25);
    });
}

QIcon hourglassIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        p.drawLine(8, 5, 24, 5);
        p.drawLine(8, 27, 24, 27);
        p.drawPolyline(QPolygon({{10, 5}, {10, 10}, {16, 16}, {10, 22}, {10, 27}}));
        p.drawPolyline(QPolygon({{22, 5}, {22, 10}, {16, 16}, {22, 22}, {22, 27}}));
    });
}

QIcon robotIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        p.drawRoundedRect(QRectF(6, 11, 20, 15), 4, 4);
        p.drawLine(16, 11, 16, 6);
        p.drawPoint(16, 5);
        p.drawPoint(12, 18);
        p.drawPoint(20, 18);
        p.drawLine(3, 16, 3, 21);
        p.drawLine(29, 16, 29, 21);
    });
}

QIcon documentIcon(const QColor& colour) {
    return lineIcon(colour, [](QPainter& p) {
        // A page with a folded corner and three lines of text.
        p.drawPolygon(QPolygon({{8, 4}, {19, 4}, {25, 10}, {25, 28}, {8, 28}}));
        p.drawPolyline(QPolygon({{19, 4}, {19, 10}, {25, 10}}));
        p.drawLine(12, 15, 21, 15);
        p.drawLine(12, 19, 21, 19);
        p.drawLine(12, 23, 18, 23);
    });
}

QIcon personIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        p.drawEllipse(QPointF(16, 10), 5, 5);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // this is the upper half of the ellipse, shoulders rising from y = 27 to 19.
        p.drawArc(QRectF(6, 19, 20, 16), 0, 180 * 16);
    });
}

QIcon churchIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        p.drawPolygon(QPolygon({{7, 28}, {7, 17}, {16, 10}, {25, 17}, {25, 28}}));
        p.drawLine(16, 10, 16, 3);
        p.drawLine(13, 6, 19, 6);
        p.drawPolyline(QPolygon({{13, 28}, {13, 22}, {19, 22}, {19, 28}}));
    });
}

QIcon flagIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        p.drawLine(8, 4, 8, 28);
        p.drawPolygon(QPolygonF({{8, 5}, {25, 5}, {20.5, 10.5}, {25, 16}, {8, 16}}));
    });
}

namespace {
// Two links of a chain along the diagonal, `apart` points from touching.
void drawChain(QPainter& p, qreal apart) {
    // The origin moves to the centre and the x axis is turned to point up and right. The painter
    // is left that way, and brokenLinkIcon relies on it for its marks. With `apart` 0 the links
    // span −14 to 1 and −1 to 14 along that axis; with 3 they span −17 to −2 and 2 to 17, leaving
    // a gap.
    p.translate(16, 16);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-14 - apart, -4.5, 15, 9), 4.5, 4.5);
    p.drawRoundedRect(QRectF(-1 + apart, -4.5, 15, 9), 4.5, 4.5);
}
} // namespace

QIcon linkIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) { drawChain(p, 0); });
}

QIcon brokenLinkIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        drawChain(p, 3);
        // The break, marked across the gap.
        p.drawLine(QPointF(0, -11), QPointF(0, -8));
        p.drawLine(QPointF(0, 8), QPointF(0, 11));
    });
}

QIcon computerIcon(const QWidget* widget, bool filled) {
    return lineIcon(widget, [filled](QPainter& p) {
        if (filled)
            p.setBrush(p.pen().color());
        p.drawRoundedRect(QRectF(4, 6, 24, 16), 2, 2);
        p.drawLine(16, 22, 16, 26);
        p.drawLine(10, 27, 22, 27);
    });
}

QIcon refreshIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        // Most of a circle, clockwise from the top, with the arrow where it ends.
        constexpr qreal radius = 10, startDeg = 100, spanDeg = -300;
        // Starts at 100°, just left of the top, and a negative span runs clockwise: 100 − 300 =
        // −200, the same direction as 160°, which leaves a 60° opening at the upper left.
        p.drawArc(QRectF(16 - radius, 16 - radius, 2 * radius, 2 * radius), int(startDeg * 16),
                  int(spanDeg * 16));
        const qreal end = qDegreesToRadians(startDeg + spanDeg);
        // The sine is subtracted because angles count counter-clockwise while y grows downwards;
        // the tip comes to about (6.6, 12.6).
        const QPointF tip(16 + radius * qCos(end), 16 - radius * qSin(end));
        const QPointF ahead(qSin(end), qCos(end)); // the way a clockwise arc goes on
        const QPointF side(ahead.y(), -ahead.x());
        p.drawPolyline(QPolygonF({tip - 5 * ahead + 4 * side, tip, tip - 5 * ahead - 4 * side}));
    });
}

namespace {
// Eight short rays around a centre, from `inner` to `outer` away from it.
void drawRays(QPainter& p, qreal inner, qreal outer) {
    for (int ray = 0; ray < 8; ++ray) {
        const qreal angle = qDegreesToRadians(ray * 45.0);
        const QPointF way(qCos(angle), qSin(angle));
        p.drawLine(QPointF(16, 16) + inner * way, QPointF(16, 16) + outer * way);
    }
}
} // namespace

QIcon sunIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        p.drawEllipse(QPointF(16, 16), 5.5, 5.5);
        drawRays(p, 9.5, 13);
    });
}

QIcon moonIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        // A crescent: a disc less a disc moved up and to the right.
        QPainterPath disc;
        disc.addEllipse(QPointF(16, 16), 10, 10);
        QPainterPath bite;
        bite.addEllipse(QPointF(21, 11), 8, 8);
        // The bite reaches past the disc's edge, so subtracting leaves one crescent outline
        // instead of two crossing circles.
        p.drawPath(disc.subtracted(bite));
    });
}

QIcon autoBrightnessIcon(const QWidget* widget) {
    return lineIcon(widget, [](QPainter& p) {
        // A sun whose left half is filled: light and dark, chosen by the system.
        p.drawEllipse(QPointF(16, 16), 6.5, 6.5);
        // Set after the ellipse, which stays hollow; the pie then fills 180° counter-clockwise
        // from the top, the left half.
        p.setBrush(p.pen().color());
        p.drawPie(QRectF(9.5, 9.5, 13, 13), 90 * 16, 180 * 16);
        drawRays(p, 10, 13);
    });
}

QIcon plusIcon(const QWidget* button) {
    // The button's text colour, so that the icon matches its caption rather than the theme's
    // primary colour.
    return lineIcon(button->palette().color(QPalette::ButtonText), [](QPainter& p) {
        p.drawLine(16, 6, 16, 26);
        p.drawLine(6, 16, 26, 16);
    });
}

QIcon closeIcon(const QWidget* button) {
    return lineIcon(button->palette().color(QPalette::ButtonText), [](QPainter& p) {
        p.drawLine(9, 9, 23, 23);
        p.drawLine(23, 9, 9, 23);
    });
}

namespace {
class ThemedIcon : public QObject {
public:
    ThemedIcon(QWidget* target, std::function<QIcon(const QWidget*)> icon, int size)
        : QObject(target), target_(target), icon_(std::move(icon)), size_(size) {
        target->installEventFilter(this);
        draw();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            draw();
        // False lets the event go on to the target, which still has to react to the change itself.
        return false;
    }

private:
    void draw() {
        const QIcon icon = icon_(target_);
        // Only a label uses size_; a button goes by its own icon size, and other widgets show
        // nothing.
        if (auto* label = qobject_cast<QLabel*>(target_))
            label->setPixmap(icon.pixmap(size_, size_));
        else if (auto* button = qobject_cast<QAbstractButton*>(target_))
            button->setIcon(icon);
    }

    QWidget* target_;
    std::function<QIcon(const QWidget*)> icon_;
    int size_;
};
} // namespace

void showLineIcon(QWidget* target, std::function<QIcon(const QWidget*)> icon, int size) {
    // The target owns the object as its QObject parent. Call once per target: the filter installed
    // last runs first, so after a palette change an earlier icon would be the one left showing.
    new ThemedIcon(target, std::move(icon), size);
}
