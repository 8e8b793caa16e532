#pragma once

#include "base/theme_mode.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QVector>
#include <QWidget>
#include <optional>

class QApplication;
class QLabel;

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

// The text style of the product's name, and a label "Tessil" in it.
QFont suiteWordmarkFont(double size = 18);
QLabel* suiteWordmark(double size = 18, QWidget* parent = nullptr);

// The mark: two even-odd shapes in the unit square (y down). The wave is a thick stroke
// with two peaks whose outer ends loop back into it; the arch sits between the peaks.
namespace mark {
constexpr double top = 0.08229;       // tops of the peaks and of the arch
constexpr double height = 0.83541;    // from the tops to the bottom edge
constexpr double halfWidth = 0.06043; // half the wave stroke's width
constexpr double valleyS = 0.50113;   // stroke position of the bottom of the central valley

// Both worked out afresh each call: they are large, so callers keep them only while they paint.
QPainterPath wave();
QPainterPath arch();

// One cross-section of the wave's stroke at position s along it, from end a to end b, in
// the splash's coordinates (the mark moved up by `top`).
struct Rung {
    double s = 0;
    QPointF a;
    QPointF b;
    QPointF middle() const { return (a + b) / 2; }
    double halfLength() const;
};
// 510 rungs from one end of the stroke (s 0) to the other (s 1), s rising; worked out
// afresh each call, for the splash to keep only while it lives.
QVector<Rung> rungs();
} // namespace mark

// A view painted in two colours of the theme, chosen by its palette; a palette change
// repaints it only when it changes one of them.
class TwoToneView : public QWidget {
    Q_OBJECT
public:
    using Tones = std::pair<QColor, QColor>;
    using QWidget::QWidget;

protected:
    virtual Tones tones() const = 0;
    // The tones to paint now; remembered to compare at the next palette change.
    Tones paintedTones();
    void changeEvent(QEvent* event) override;

private:
    Tones painted_;
};

// The small mark of the title rows: the wave in the primary colour, the arch in the
// on-surface colour at 25 %.
class SuiteMarkIcon : public TwoToneView {
    Q_OBJECT
public:
    explicit SuiteMarkIcon(int size = 26, QWidget* parent = nullptr);

protected:
    Tones tones() const override;
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap drawn_; // the mark at this size, kept instead of its shapes
    Tones drawnTones_;
};

// Paints the mark scaled to fill rect.
void paintMark(QPainter& painter, const QRectF& rect, const QColor& wave, const QColor& arch);

// The application's window icon: the mark on a soft rounded tile.
QIcon suiteAppIcon();
// A PNG shipped as a resource, read as PNG: an image of unnamed format makes Qt load every
// image-format plug-in to ask which can read it.
QPixmap shippedPng(const QString& path);
// An icon of PNG resources drawn ahead at `sides` (rising), `pattern` naming each file with %1
// for its side; each size is read when asked for and not kept.
QIcon shippedIcon(const QString& pattern, const QList<int>& sides);
