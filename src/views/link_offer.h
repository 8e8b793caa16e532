#pragma once

#include "views/connector_handoff.h"

#include <QString>
#include <qcoro/qcorotask.h>

class AppState;
class QWidget;

// For pages without a message line (the first run, the terms screen): links open through
// AppState, and a web link that nothing opened is offered in a dialog, to copy. Links of other
// kinds are refused and only logged, as everywhere.
UrlOpener offeringOpener(AppState& state, QWidget* context);

// "Couldn't open the link": the link as selectable text with a button that copies it.
QCoro::Task<> offerLinkToCopy(QWidget* context, QString link);
