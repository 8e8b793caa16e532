/*
 * Refuses both requests by throwing the same LoginItemError, whose "unavailable" code lets a
 * caller choose another way.
 */
#include "platform/login_item.h"

namespace {

const QString unavailable = QStringLiteral("unavailable");

} // namespace

void UnavailableLoginItem::enable() {
    throw LoginItemError(unavailable, QStringLiteral("no open-at-login facility here"));
}

void UnavailableLoginItem::disable() {
    throw LoginItemError(unavailable, QStringLiteral("no open-at-login facility here"));
}
