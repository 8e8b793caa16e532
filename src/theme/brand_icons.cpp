/*
 * Draws the mark on a rounded tile, either as a raster image or as SVG text. A Tile carries the
 * colours and the inset; appTile and trayTile choose one, and drawTile paints it at the requested
 * side. appIconSvg takes the launcher's tile too but writes its shapes as markup, through svgPath
 * and svgFill. Both routes share the corner ratio and lay the wave over the arch, so a change to
 * drawTile needs its counterpart in the SVG.
 */
#include "theme/brand_icons.h"

#include "theme/brand_mark.h"
#include "theme/suite_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>

namespace {
constexpr double corner = 0.22; // of the side

// Filled by position in appTile and trayTile, so the order of the four colours matters: swapping
// two still compiles.
struct Tile {
    QColor fill;
    QColor outline;
    QColor wave;
    QColor arch;
    double inset; // around the mark, of the side
};

Tile appTile() {
    const SuiteColors c = suiteColors(false);
    return {c.window, c.outline, c.primary, withAlpha(c.onSurface, 0.25), 0.16};
}

// Tray images are small: the mark takes more of the tile, so that it reads at 16 pixels.
Tile trayTile(const QString& kind) {
    const SuiteColors c = suiteColors(false);
    // A kind other than the two tested here, "advisory" among them, gets the last tile.
    if (kind == QLatin1String("apply"))
        return {c.warn, withAlpha(QColor(0x875C14), 0.6), Qt::white, withAlpha(Qt::white, 0.55),
                0.12};
    if (kind == QLatin1String("unreachable"))
        return {QColor(0xC9C4C1), withAlpha(QColor(0x5E5855), 0.5), QColor(0x5E5855),
                withAlpha(QColor(0x5E5855), 0.35), 0.12};
    return {c.window, withAlpha(c.primary, 0.45), c.primary, withAlpha(c.onSurface, 0.25), 0.12};
}

QImage drawTile(const Tile& tile, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, the one-pixel outline centred on this edge falls wholly inside
    // the image.
    const QRectF rect = QRectF(0, 0, side, side).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(tile.outline, 1));
    painter.setBrush(tile.fill);
    painter.drawRoundedRect(rect, side * corner, side * corner);
    const double gap = side * tile.inset;
    paintMark(painter, rect.adjusted(gap, gap, -gap, -gap), tile.wave, tile.arch);
    painter.end();
    return image;
}

QString number(double value) {
    // Three decimals guarantee a point, so only zeros of the fraction go: 20.480 becomes 20.48 and
    // 100.000 becomes 100, not 1.
    static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
    return QString::number(value, 'f', 3).remove(trailing);
}

// A path in SVG's path syntax, scaled from the unit square into `rect`.
QString svgPath(const QPainterPath& path, const QRectF& rect) {
    QString d;
    const auto point = [&](const QPointF& p) {
        return number(rect.left() + p.x() * rect.width()) + QLatin1Char(' ') +
               number(rect.top() + p.y() * rect.height());
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // A further subpath first closes the one before it; the Z after the loop closes the
            // last.
            d += (d.isEmpty() ? QStringLiteral("M") : QStringLiteral("ZM")) + point(e);
            break;
        case QPainterPath::LineToElement:
            d += QStringLiteral("L") + point(e);
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic as three elements: the first control point, then the second and
            // the end point as data elements. All three are written here, so the loop skips two.
            d += QStringLiteral("C") + point(e) + QLatin1Char(' ') + point(path.elementAt(i + 1)) +
                 QLatin1Char(' ') + point(path.elementAt(i + 2));
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return d + QLatin1Char('Z');
}

QString svgFill(const QColor& colour) {
    // HexRgb leaves the alpha out, so it travels as the opacity.
    return QStringLiteral("fill=\"%1\" fill-opacity=\"%2\"")
        .arg(colour.name(QColor::HexRgb), number(colour.alphaF()));
}
} // namespace

QImage appIconImage(int side) {
    return drawTile(appTile(), side);
}

QString appIconSvg() {
    // The markup below spells out 128 as well, so the two must change together. An inset of 0.16
    // gives a gap of 20.48 and a mark 87.04 wide.
    constexpr double side = 128;
    const Tile t = appTile();
    const double gap = side * t.inset;
    const QRectF mark(gap, gap, side - 2 * gap, side - 2 * gap);
    QString svg;
    QTextStream out(&svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" "
           "viewBox=\"0 0 128 128\">\n"
        << "  <rect x=\"0.5\" y=\"0.5\" width=\"127\" height=\"127\" rx=\"" << number(side * corner)
        << "\" " << svgFill(t.fill) << " stroke=\"" << t.outline.name(QColor::HexRgb)
        << "\" stroke-opacity=\"" << number(t.outline.alphaF()) << "\"/>\n"
        << "  <path fill-rule=\"evenodd\" " << svgFill(t.arch) << " d=\""
        << svgPath(mark::arch(), mark) << "\"/>\n"
        << "  <path fill-rule=\"evenodd\" " << svgFill(t.wave) << " d=\""
        << svgPath(mark::wave(), mark) << "\"/>\n"
        << "</svg>\n";
    return svg;
}

const QStringList& trayIconKinds() {
    static const QStringList kinds{QStringLiteral("advisory"), QStringLiteral("apply"),
                                   QStringLiteral("unreachable")};
    return kinds;
}

const QList<int>& trayIconSides() {
    static const QList<int> sides{16, 22, 24, 32, 44, 48, 64, 96};
    return sides;
}

QImage trayIconImage(const QString& kind, int side) {
    return drawTile(trayTile(kind), side);
}

QString trayIconFiles(const QString& kind) {
    return QStringLiteral(":/assets/tray/") + kind + QStringLiteral("-%1.png");
}
