// Writes the application's icon for the desktop's icon theme: the mark on a rounded tile, as a
// scalable SVG and as PNG files at the sizes panels, menus and docks ask for. The build runs it,
// so the installed icon is always drawn from the same paths as the marks inside the app.
#include "suite_theme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextStream>

namespace {
constexpr auto iconName = "com.velquor.tessil";
constexpr double corner = 0.22; // of the side
constexpr double inset = 0.16;  // of the side, around the mark

struct Tile {
    QColor fill;
    QColor outline;
    QColor wave;
    QColor arch;
};

Tile tile() {
    const SuiteColors c = suiteColors(false);
    QColor arch = c.onSurface;
    arch.setAlphaF(0.25);
    return {c.window, c.outline, c.primary, arch};
}

QString number(double value) {
    return QString::number(value, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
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
            d += (d.isEmpty() ? QStringLiteral("M") : QStringLiteral("ZM")) + point(e);
            break;
        case QPainterPath::LineToElement:
            d += QStringLiteral("L") + point(e);
            break;
        case QPainterPath::CurveToElement:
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

QString svgColour(const QColor& colour) {
    return QStringLiteral("fill=\"%1\" fill-opacity=\"%2\"")
        .arg(colour.name(QColor::HexRgb), number(colour.alphaF()));
}

bool writeSvg(const QString& file) {
    constexpr double side = 128;
    const Tile t = tile();
    const QRectF markRect(side * inset, side * inset, side * (1 - 2 * inset),
                          side * (1 - 2 * inset));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream svg(&out);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" "
           "viewBox=\"0 0 128 128\">\n"
        << "  <rect x=\"0.5\" y=\"0.5\" width=\"127\" height=\"127\" rx=\"" << number(side * corner)
        << "\" " << svgColour(t.fill) << " stroke=\"" << t.outline.name(QColor::HexRgb)
        << "\" stroke-opacity=\"" << number(t.outline.alphaF()) << "\"/>\n"
        << "  <path fill-rule=\"evenodd\" " << svgColour(t.arch) << " d=\""
        << svgPath(mark::arch(), markRect) << "\"/>\n"
        << "  <path fill-rule=\"evenodd\" " << svgColour(t.wave) << " d=\""
        << svgPath(mark::wave(), markRect) << "\"/>\n"
        << "</svg>\n";
    svg.flush();
    return out.error() == QFileDevice::NoError;
}

bool writePng(const QString& file, int side) {
    const Tile t = tile();
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect = QRectF(0, 0, side, side).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(t.outline, 1));
    painter.setBrush(t.fill);
    painter.drawRoundedRect(rect, side * corner, side * corner);
    const double gap = side * inset;
    paintMark(painter, rect.adjusted(gap, gap, -gap, -gap), t.wave, t.arch);
    painter.end();
    return image.save(file, "PNG");
}

bool makeFolder(const QString& root, const QString& size) {
    return QDir(root).mkpath(size + QStringLiteral("/apps"));
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        QTextStream(stderr) << "usage: tessil-icon-export FOLDER\n";
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLatin1(iconName);
    bool ok = makeFolder(root, QStringLiteral("scalable")) &&
              writeSvg(root + QStringLiteral("/scalable/apps/") + name + QStringLiteral(".svg"));
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString size = QStringLiteral("%1x%1").arg(side);
        ok = ok && makeFolder(root, size) &&
             writePng(root + QLatin1Char('/') + size + QStringLiteral("/apps/") + name +
                          QStringLiteral(".png"),
                      side);
    }
    if (!ok) {
        QTextStream(stderr) << "tessil-icon-export: could not write the icons in " << root << '\n';
        return 1;
    }
    return 0;
}
