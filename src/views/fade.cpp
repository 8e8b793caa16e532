/*
 * The picture sits in a label laid over the host, and an opacity effect on that label is animated
 * from 1 to 0.
 */
#include "views/fade.h"

#include "views/common.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

void fadeFrom(QWidget* host, const QPixmap& before, const QString& objectName) {
    auto* veil = plainLabel(host);
    veil->setObjectName(objectName);
    veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    veil->setPixmap(before);
    // Sized once, so a host resized during the fade is not followed by its veil.
    veil->setGeometry(host->rect());
    auto* opacity = new QGraphicsOpacityEffect(veil);
    veil->setGraphicsEffect(opacity);
    veil->show();
    veil->raise();
    auto* fade = new QPropertyAnimation(opacity, "opacity", veil);
    fade->setDuration(200);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, veil, &QObject::deleteLater);
    fade->start();
}
