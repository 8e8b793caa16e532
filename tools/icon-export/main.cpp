// Writes the application's icons from the mark. With a folder: the launcher's icon for the
// desktop's icon theme (the build runs this), a scalable SVG and PNG sizes in hicolor's layout.
// With --tray FOLDER: the tray's images, which the app ships as resources (assets/tray), drawn
// again by hand when the mark or the looks change; a test checks they are still in step.
#include "theme/brand_icons.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {
constexpr auto iconName = "com.velquor.tessil";

bool writeText(const QString& file, const QString& text) {
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(text.toUtf8()) == text.toUtf8().size() && out.flush();
}

bool writeIconTheme(const QString& root) {
    const QString name = QString::fromLatin1(iconName);
    bool ok = QDir(root).mkpath(QStringLiteral("scalable/apps")) &&
              writeText(root + QStringLiteral("/scalable/apps/") + name + QStringLiteral(".svg"),
                        appIconSvg());
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(side);
        ok = ok && QDir(root).mkpath(folder) &&
             appIconImage(side).save(root + QLatin1Char('/') + folder + QLatin1Char('/') + name +
                                         QStringLiteral(".png"),
                                     "PNG");
    }
    return ok;
}

bool writeTray(const QString& folder) {
    bool ok = QDir().mkpath(folder);
    for (const QString& kind : trayIconKinds())
        for (int side : trayIconSides())
            ok = ok && trayIconImage(kind, side)
                           .save(QStringLiteral("%1/%2-%3.png").arg(folder, kind).arg(side), "PNG");
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    QTextStream err(stderr);
    const bool tray = argc == 3 && QByteArray(argv[1]) == "--tray";
    if (argc != 2 && !tray) {
        err << "usage: tessil-icon-export FOLDER | --tray FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[argc - 1]);
    if (!(tray ? writeTray(folder) : writeIconTheme(folder))) {
        err << "tessil-icon-export: could not write the icons in " << folder << '\n';
        return 1;
    }
    return 0;
}
