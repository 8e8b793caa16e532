/*
 * Reads two desktop settings by running gsettings once for each. The constructor starts the first
 * round, and refresh() starts another. Each good answer is stored and followed by its own
 * changed(), so one round can emit it twice; a failed query leaves the earlier value as it was.
 */
#include "platform/desktop_look.h"

#include <QProcess>
#include <QStandardPaths>

DesktopLook::DesktopLook(QObject* parent) : QObject(parent) {
    refresh();
}

DesktopLook::~DesktopLook() {
    // An answer nobody waits for any more; the query is ended rather than left running.
    for (QProcess* query : findChildren<QProcess*>()) {
        // Disconnected first, since waiting can still deliver finished, and its handler would emit
        // changed() from an object being destroyed.
        query->disconnect(this);
        query->kill();
        query->waitForFinished(100);
    }
}

void DesktopLook::refresh() {
    // GNOME and most GTK desktops keep both choices in the interface settings.
    _ask("color-scheme", [this](const QByteArray& value) {
        // gsettings prints strings with their single quotes, so the quotes belong to the
        // comparison.
        prefersDark_ = value == "'prefer-dark'"    ? std::optional(true)
                       : value == "'prefer-light'" ? std::optional(false)
                                                   : std::nullopt;
    });
    _ask("enable-animations",
         [this](const QByteArray& value) { animationsDisabled_ = value == "false"; });
}

void DesktopLook::_ask(const char* key, std::function<void(const QByteArray&)> take) {
#ifdef Q_OS_LINUX
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    auto* query = new QProcess(this);
    connect(query, &QProcess::finished, this,
            [this, query, take = std::move(take)](int code, QProcess::ExitStatus status) {
                query->deleteLater();
                if (status != QProcess::NormalExit || code != 0)
                    return;
                take(query->readAllStandardOutput().trimmed());
                emit changed();
            });
    // A process that never started emits no finished, so it is freed here; one that crashes later
    // is freed by the handler above.
    connect(query, &QProcess::errorOccurred, query, [query](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            query->deleteLater();
    });
    query->start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                             QString::fromLatin1(key)});
#else
    Q_UNUSED(key);
    Q_UNUSED(take);
#endif
}
