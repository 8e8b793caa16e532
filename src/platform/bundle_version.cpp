#include "platform/bundle_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

std::optional<QString> versionInInfoPlist(const QString& plist) {
    static const QRegularExpression key(
        QStringLiteral("<key>CFBundleShortVersionString</key>\\s*<string>([^<]+)</string>"));
    const QRegularExpressionMatch match = key.match(plist);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> bundleVersion() {
#ifdef Q_OS_MACOS
    // The executable sits in Contents/MacOS; Info.plist is in Contents.
    QDir contents(QCoreApplication::applicationDirPath());
    QFile plist(contents.absoluteFilePath(QStringLiteral("../Info.plist")));
    if (!plist.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return versionInInfoPlist(QString::fromUtf8(plist.readAll()));
#else
    // Outside a bundle the version is the one the build was given.
    return QStringLiteral(TESSIL_VERSION);
#endif
}
