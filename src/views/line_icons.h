#pragma once

#include <QIcon>

class QWidget;

// Small line icons in the theme's primary colour, drawn rather than taken from the platform
// style so they match the rest of the screen; drawn for the widget's light or dark form.
QIcon chevronIcon(const QWidget* widget, bool up);
QIcon copyIcon(const QWidget* widget);
QIcon qrCodeIcon(const QWidget* widget);
QIcon hourglassIcon(const QWidget* widget);
QIcon robotIcon(const QWidget* widget);
