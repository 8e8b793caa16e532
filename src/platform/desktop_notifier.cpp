#include "platform/desktop_notifier.h"

#include "platform/app_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString appId = QStringLiteral("com.velquor.tessil");

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, service, method);
}

// Runs `done` with the reply once it comes, unless `owner` has gone; the interface never waits
// for the desktop.
void whenAnswered(QObject* owner, const QDBusConnection& bus, const QDBusMessage& message,
                  std::function<void(const QDBusMessage&)> done) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         done(watcher->reply());
                     });
}
} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus,
                                         std::function<void(const QString&)> log)
    : bus_(std::move(bus)), log_(log ? std::move(log) : [](const QString& line) { appLog(line); }) {
}

void FreedesktopNotifier::show(const QString& title, const QString& text) {
    if (markup_) {
        _notify(title, text);
        return;
    }
    // Servers that read markup in the body would draw a text such as "<b>" as bold.
    whenAnswered(&pending_, bus_, call(QStringLiteral("GetCapabilities")),
                 [this, title, text](const QDBusMessage& reply) {
                     if (reply.type() == QDBusMessage::ErrorMessage)
                         return _failed(reply.errorMessage());
                     markup_ = reply.arguments().value(0).toStringList().contains(
                         QStringLiteral("body-markup"));
                     _notify(title, text);
                 });
}

void FreedesktopNotifier::_notify(const QString& title, const QString& text) {
    const QString kind = title + QLatin1Char('\n') + text;
    // The same news again before the server has named the last one: sent once that name is
    // known, so that it replaces the notice instead of stacking beside it.
    if (waiting_.contains(kind)) {
        again_.insert(kind);
        return;
    }
    waiting_.insert(kind);
    QDBusMessage notify = call(QStringLiteral("Notify"));
    notify << QStringLiteral("Tessil") << shown_.value(kind, 0u) << appId << title
           << (*markup_ ? text.toHtmlEscaped() : text) << QStringList()
           << QVariantMap{{QStringLiteral("desktop-entry"), appId}} << -1;
    whenAnswered(&pending_, bus_, notify, [this, kind, title, text](const QDBusMessage& reply) {
        waiting_.remove(kind);
        const bool again = again_.remove(kind);
        if (reply.type() == QDBusMessage::ErrorMessage)
            return _failed(reply.errorMessage());
        shown_.insert(kind, reply.arguments().value(0).toUInt());
        reportedFailure_ = false;
        if (again)
            _notify(title, text);
    });
}

void FreedesktopNotifier::_failed(const QString& error) {
    if (reportedFailure_)
        return;
    reportedFailure_ = true;
    log_(QStringLiteral("desktop notice: the notification server did not answer: %1").arg(error));
}
