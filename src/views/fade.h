#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

// Lays a picture of how `host` looked over it and fades that out over 200 ms, so that what
// changed beneath seems to cross-fade in. The veil lets presses through and goes when done.
void fadeFrom(QWidget* host, const QPixmap& before, const QString& objectName);
