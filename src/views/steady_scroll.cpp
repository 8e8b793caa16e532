/*
 * Trades the vertical scroll bar for a right margin of the same width whenever the bar hides, and
 * drops the margin when it shows.
 */
#include "views/steady_scroll.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

SteadyScroll::SteadyScroll(QWidget* parent) : QScrollArea(parent) {
    verticalScrollBar()->installEventFilter(this);
    _keepRoom();
}

bool SteadyScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        _keepRoom();
    return QScrollArea::eventFilter(watched, event);
}

void SteadyScroll::_keepRoom() {
    QScrollBar* bar = verticalScrollBar();
    const int room =
        bar->isVisibleTo(this) ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    // Set only when it differs, since setting margins lays the area out again.
    if (viewportMargins().right() != room)
        setViewportMargins(0, 0, room, 0);
}
