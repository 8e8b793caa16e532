/*
 * Turns the updater interface into calls on a method channel, and the channel's replies and events
 * back into plain values. Requests go out through invoke and are awaited; events come in through
 * the call handler set in the constructor, pass through eventFrom and reach the handler given to
 * setEventHandler. start answers false when the updater cannot run, while failures of the other
 * three requests go on to the caller.
 */
#include "update/sparkle_updater.h"

#include <QDebug>
#include <QVariantMap>

namespace {
std::optional<QString> textIn(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}
} // namespace

SparkleUpdater::SparkleUpdater(std::shared_ptr<MethodChannel> channel, DebugSink debug)
    : channel_(std::move(channel)),
      debug_(debug ? std::move(debug) : [](const QString& line) { qDebug().noquote() << line; }) {
    channel_->setCallHandler([this](const QString& method, const QVariant& arguments) {
        // Other methods are ignored, and so is an event that comes while no handler is set.
        if (method == QLatin1String("event") && handler_)
            handler_(eventFrom(arguments));
    });
}

UpdaterEvent SparkleUpdater::eventFrom(const QVariant& arguments) {
    const QVariantMap map = arguments.toMap();
    return {textIn(map, QStringLiteral("type")).value_or(QString()),
            textIn(map, QStringLiteral("version")), textIn(map, QStringLiteral("message"))};
}

QCoro::Task<bool> SparkleUpdater::start(QString channel, QString feedUrl) {
    try {
        auto call = channel_->invoke(QStringLiteral("start"),
                                     QVariantMap{{QStringLiteral("feedUrl"), feedUrl},
                                                 {QStringLiteral("channel"), channel}});
        const QVariantMap reply = (co_await std::move(call)).toMap();
        const QVariant enabled = reply.value(QStringLiteral("enabled"));
        // The type is checked because QVariant::toBool turns most non-empty text into true: a
        // reply of "off" would count as enabled.
        if (enabled.typeId() == QMetaType::Bool && enabled.toBool())
            co_return true;
        debug_(QStringLiteral("updater off: %1 %2")
                   .arg(textIn(reply, QStringLiteral("reason")).value_or(QString()),
                        textIn(reply, QStringLiteral("message")).value_or(QString())));
    } catch (const MissingHandler&) {
        // No native updater on this computer: updates are simply off.
    } catch (const std::exception& e) {
        debug_(QStringLiteral("updater off: %1").arg(QString::fromUtf8(e.what())));
    }
    co_return false;
}

QCoro::Task<> SparkleUpdater::checkNow() {
    auto call = channel_->invoke(QStringLiteral("checkNow"));
    co_await std::move(call);
}

QCoro::Task<bool> SparkleUpdater::installNow() {
    auto call = channel_->invoke(QStringLiteral("installNow"));
    const QVariant reply = co_await std::move(call);
    // Anything but a real true counts as a refusal, after which the update controller resumes the
    // service.
    co_return reply.typeId() == QMetaType::Bool&& reply.toBool();
}

QCoro::Task<> SparkleUpdater::setQuiet(bool quiet) {
    auto call =
        channel_->invoke(QStringLiteral("setQuiet"), QVariantMap{{QStringLiteral("quiet"), quiet}});
    co_await std::move(call);
}
