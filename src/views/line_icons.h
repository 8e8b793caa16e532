#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <functional>

class QPainter;
class QWidget;

// A picture drawn by `draw` on a clear square of `side` pixels. It is painted on an image that goes
// afterwards: a painted pixmap keeps its paint engine, whose buffers are many times its size.
QPixmap drawnPixmap(int side, const std::function<void(QPainter&)>& draw);

// Small line icons in the theme's primary colour, drawn rather than taken from the platform
// style so they match the rest of the screen; drawn for the widget's light or dark form.
QIcon chevronIcon(const QWidget* widget, bool up);
QIcon copyIcon(const QWidget* widget);
QIcon qrCodeIcon(const QWidget* widget);
QIcon hourglassIcon(const QWidget* widget);
QIcon robotIcon(const QWidget* widget);
// An outlined page of text, in the colour given: for surfaces the primary colour does not suit.
QIcon documentIcon(const QColor& colour);
QIcon personIcon(const QWidget* widget);
QIcon churchIcon(const QWidget* widget);
QIcon flagIcon(const QWidget* widget);
QIcon linkIcon(const QWidget* widget);
QIcon brokenLinkIcon(const QWidget* widget);
// A computer's screen, filled for this computer.
QIcon computerIcon(const QWidget* widget, bool filled);
QIcon refreshIcon(const QWidget* widget);
// The three looks of the window: light, dark, and as the system has it.
QIcon sunIcon(const QWidget* widget);
QIcon moonIcon(const QWidget* widget);
QIcon autoBrightnessIcon(const QWidget* widget);
// Add and remove, in the button's own text colour (the theme's for its kind of button): they
// stand beside its text or in its place.
QIcon plusIcon(const QWidget* button);
QIcon closeIcon(const QWidget* button);

// Shows the icon on a label (as a `size` × `size` picture) or a button, and draws it again
// whenever the theme switches.
void showLineIcon(QWidget* target, std::function<QIcon(const QWidget*)> icon, int size = 20);
