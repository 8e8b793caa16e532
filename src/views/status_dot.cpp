/*
 * Paints a small round status light: setOn stores the state and asks for a repaint when it
 * changes, and paintEvent takes the colour from it.
 */
#include "views/status_dot.h"

#include <QPainter>

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(10, 10);
}

void StatusDot::setOn(bool on) {
    if (on_ == on)
        return;
    on_ = on;
    update();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on_ ? tone::good : tone::off);
    painter.drawEllipse(rect());
}
