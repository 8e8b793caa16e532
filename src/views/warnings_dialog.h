#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

// "Who gets warnings": asks over `parent` for the address warnings go to, starting from
// `current`; yields the address as typed when saved (blank: the church owner), none when not.
// A text that is no address keeps the dialog open with the reason under the field.
QCoro::Task<std::optional<QString>> askWarningsAddress(QWidget* parent, QString current);
