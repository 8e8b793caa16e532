#include "platform/login_item_xdg.h"

#include "platform/user_files.h"

namespace {

// One argument of an Exec key: quoted, with the characters the quoting reserves escaped, "%"
// doubled so that it is no field code, then escaped once more as the key's string value.
QString execArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

// Desktops that check the program before they start it look for the path with "%%" still in
// it, so such a path cannot be given to them.
std::optional<QString> unstartable(const QString& executable) {
    if (const std::optional<QString> control = controlCharacterIn(executable))
        return control;
    if (executable.contains(QLatin1Char('%')))
        return QStringLiteral("the program's path holds a %, which the desktop cannot start: %1")
            .arg(executable);
    return std::nullopt;
}

} // namespace

XdgAutostartItem::XdgAutostartItem(QProcessEnvironment environment, QString executable)
    : environment_(std::move(environment)), executable_(std::move(executable)) {}

QString XdgAutostartItem::path() const {
    return userConfigFolder(environment_) + QStringLiteral("/autostart/com.velquor.tessil.desktop");
}

QByteArray XdgAutostartItem::entry(const QString& executable) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tessil\n"
                          "Exec=%1 --background\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(executable))
        .toUtf8();
}

void XdgAutostartItem::enable() {
    if (const std::optional<QString> problem = unstartable(executable_))
        throw LoginItemError(QStringLiteral("failed"), *problem);
    try {
        writeWholeFile(path(), entry(executable_));
    } catch (const TextError& error) {
        throw LoginItemError(QStringLiteral("failed"), error.text());
    }
}

void XdgAutostartItem::disable() {
    try {
        removeIfPresent(path());
    } catch (const TextError& error) {
        throw LoginItemError(QStringLiteral("failed"), error.text());
    }
}
