#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A request body whose members go out in the order given.
using JsonBody = QList<QPair<QString, QJsonValue>>;
QByteArray encodeBody(const JsonBody& body);
