#include "views/plain_tool_tips.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

QString PlainToolTips::shown(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    // As markup that reads back as the text, its spaces and line breaks kept.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

bool PlainToolTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QString tip = widget->toolTip();
    if (!Qt::mightBeRichText(tip))
        return false; // Qt shows it as it is
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), shown(tip), widget, QRect(),
                       widget->toolTipDuration());
    return true;
}
