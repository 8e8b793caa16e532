#include "views/line_icons.h"

#include "suite_theme.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <functional>

namespace {
QIcon lineIcon(const QWidget* widget, const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(QSize(32, 32));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(suiteColors(isDarkPalette(widget->palette())).primary, 3, Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    draw(painter);
    return QIcon(pixmap);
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
