#include "platform/desktop_notifier.h"

#include "platform/app_log.h"

#include <QProcess>
#include <QStandardPaths>

NotifySendNotifier::NotifySendNotifier(QString program, std::function<void(const QString&)> log)
    : program_(program.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("notify-send"))
                                 : std::move(program)),
      log_(log ? std::move(log) : [](const QString& line) { appLog(line); }) {}

void NotifySendNotifier::show(const QString& title, const QString& text) {
    if (program_.isEmpty()) {
        log_(QStringLiteral("desktop notice: notify-send is not installed"));
        return;
    }
    // "--" ends the options: a text that begins with a dash is still a text.
    const QStringList arguments{QStringLiteral("--app-name=Tessil"), QStringLiteral("--"), title,
                                text};
    if (!QProcess::startDetached(program_, arguments))
        log_(QStringLiteral("desktop notice: could not start %1").arg(program_));
}
