#pragma once

#include "base/theme_mode.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <optional>

class QApplication;

// The colour roles of the theme that screens use directly.
struct SuiteColors {
    QColor seed;
    QColor primary;
    QColor onPrimary;
    QColor surface;
    QColor onSurface;
    QColor window; // window and top-bar background
    QColor error;
    QColor card;
    QColor outline;      // card outlines and dividers
    QColor fieldOutline; // text fields, outlined buttons and segmented controls
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    // Shades of the colours above for text, where the marks' own colours are too light (or,
    // in the dark form, too dark) to read on the surfaces they sit on.
    QColor primaryText; // primary-coloured text on the window, cards and dialogs
    QColor primaryFill; // behind on-primary text: filled buttons, selected chips and segments
    QColor errorText;   // error text on the window, cards and dialogs
    QColor errorFill;   // the error panel, behind on-error text
    QColor onError;
    QColor goodText;      // the status dot's green, as text
    QColor warn;          // the warning amber: outlines and marks
    QColor warnText;      // the warning amber, as text
    QColor warnContainer; // behind what stands out in the warning role (Control Mode)
    QColor focus;         // the ring around the focused control
    QColor errorFocus;    // the same on the error panel
};

SuiteColors suiteColors(bool dark);
QPalette suitePalette(bool dark);
// The colours the theme draws controls and surfaces in, states included, by name.
QHash<QString, QColor> suiteStyleColors(bool dark);

// Sets the style and the palette of the whole application; every widget restyles at once,
// so calling it again switches the theme.
void applySuiteTheme(QApplication& application, bool dark);

// Dark for the mode; the system mode follows the desktop's choice where it made one, else the
// lightness of the palette the application started with.
bool prefersDark(ThemeMode mode, std::optional<bool> desktopDark);
// `colour` at the opacity `alpha` (0 to 1).
QColor withAlpha(QColor colour, double alpha);

// Whether a palette is one of the dark forms; custom-painted views pick their colours by it.
bool isDarkPalette(const QPalette& palette);

// The application's window icon: the mark on a soft rounded tile.
QIcon suiteAppIcon();
// A PNG shipped as a resource, read as PNG: an image of unnamed format makes Qt load every
// image-format plug-in to ask which can read it.
QPixmap shippedPng(const QString& path);
// An icon of PNG resources drawn ahead at `sides` (rising), `pattern` naming each file with %1
// for its side; each size is read when asked for and not kept.
QIcon shippedIcon(const QString& pattern, const QList<int>& sides);
