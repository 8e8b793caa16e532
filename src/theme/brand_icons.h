#pragma once

#include <QImage>
#include <QList>
#include <QString>

// The application's icons, all drawn from the mark: the launcher's tile for the desktop's icon
// theme (PNG sizes and a scalable SVG) and the tray's three looks. tessil-icon-export draws them
// ahead; the app ships the images and draws none of them itself.

// The launcher's icon: the mark on a light rounded tile.
QImage appIconImage(int side);
QString appIconSvg();

// The tray's looks: "advisory" (Safe Mode: the launcher's tile), "apply" (Control Mode: the
// mark in white on the warning amber) and "unreachable" (no service: the mark in greys). Each
// is a tile, so that it reads on light and dark panels alike.
const QStringList& trayIconKinds();
// The sizes panels ask for, 16 to 48 points, and twice that for scaled screens.
const QList<int>& trayIconSides();
QImage trayIconImage(const QString& kind, int side);
// The shipped images of a kind, resources of the application: %1 stands for the side.
QString trayIconFiles(const QString& kind);
