/*
 * Fails each call with a MissingHandler that names method and channel.
 */
#include "platform/method_channel.h"

QCoro::Task<QVariant> AbsentChannel::invoke(QString method, QVariant) {
    throw MissingHandler(QStringLiteral("nothing handles %1 on %2").arg(method, name_));
    // Never reached, but it makes this a coroutine, so the exception arrives through the awaited
    // task.
    co_return QVariant();
}
