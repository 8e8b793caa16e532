/*
 * Draws a three-quarter arc whose start a looping animation moves from 0 to 360 degrees every 900
 * ms. Each step stores the angle and asks for a repaint; showing the widget starts the loop and
 * hiding it stops it. Without animation no animation object is made, and the arc stays at angle 0.
 */
#include "screens/busy_spinner.h"

#include <QPainter>
#include <QVariantAnimation>

BusySpinner::BusySpinner(bool animated, QWidget* parent) : QWidget(parent) {
    setFixedSize(18, 18);
    // Clicks go to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!animated)
        return;
    turn_ = new QVariantAnimation(this);
    turn_->setStartValue(0);
    turn_->setEndValue(360);
    turn_->setDuration(900);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toInt();
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on its path, so the rectangle below is drawn in by 1, half the pen's
    // width, to keep the arc from being cut off.
    QPen pen(palette().color(foregroundRole()), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts sixteenths of a degree, anticlockwise: a three-quarter arc turning clockwise.
    painter.drawArc(QRectF(rect()).adjusted(1, 1, -1, -1), -angle_ * 16, 270 * 16);
}

// It turns only while it shows.
void BusySpinner::showEvent(QShowEvent*) {
    if (turn_)
        turn_->start();
}

void BusySpinner::hideEvent(QHideEvent*) {
    if (turn_)
        turn_->stop();
}
