/*
 * Paints one of four line glyphs in place of a label's text. The constructor fixes the kind and
 * object name, sizeHint takes a square from the neighbouring label's font, and paintEvent scales
 * the drawing to the size the layout gave.
 */
#include "views/readiness_icon.h"

#include "views/common.h"

#include <QPainter>
#include <QPainterPath>

ReadinessIcon::ReadinessIcon(Kind kind, const QLabel* text, QWidget* parent)
    : QLabel(parent), kind_(kind), text_(text) {
    plainText(this);
    // Indexed by Kind, so the names keep the enumerators' order and a new kind needs its name here
    // too.
    static const char* const names[] = {"icon-warning", "icon-info", "icon-checking",
                                        "icon-listening"};
    setObjectName(QString::fromLatin1(names[int(kind)]));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ReadinessIcon::sizeHint() const {
    // text_ turns null when its label is destroyed; the icon's own font then sets the size.
    const int line = QFontMetrics(text_ ? text_->font() : font()).height();
    return {line, line};
}

void ReadinessIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 30 by 20 widget gives side 20, an offset of 5 across and a scale of 20/24, so the unit
    // point (12, 12) lands on (15, 10).
    const double side = std::min(width(), height());
    // Drawn in a 24-unit square, centred.
    painter.translate((width() - side) / 2, (height() - side) / 2);
    painter.scale(side / 24, side / 24);
    const QColor ink = palette().color(QPalette::WindowText);
    // The width is in drawing units, so strokes thicken with the icon, and the round cap makes
    // drawPoint leave a dot.
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (kind_) {
    case Kind::warning:
        painter.drawPolygon(QPolygonF({{12, 3}, {22, 20.5}, {2, 20.5}}));
        painter.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        painter.drawPoint(QPointF(12, 17.3));
        break;
    case Kind::info:
        painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        painter.drawPoint(QPointF(12, 7.7));
        break;
    case Kind::checking:
        painter.drawLine(QPointF(6, 3), QPointF(18, 3));
        painter.drawLine(QPointF(6, 21), QPointF(18, 21));
        painter.drawPolyline(QPolygonF({{7, 3}, {7, 6.5}, {12, 12}, {17, 17.5}, {17, 21}}));
        painter.drawPolyline(QPolygonF({{17, 3}, {17, 6.5}, {12, 12}, {7, 17.5}, {7, 21}}));
        break;
    case Kind::listening: {
        const double heights[] = {5, 11, 16, 9, 5};
        for (int i = 0; i < 5; ++i) {
            // Bars stand at x = 4, 8, 12, 16 and 20, centred on y = 12; the middle one runs from 4
            // to 20.
            const double x = 4 + 4 * i;
            painter.drawLine(QPointF(x, 12 - heights[i] / 2), QPointF(x, 12 + heights[i] / 2));
        }
        break;
    }
    }
}
