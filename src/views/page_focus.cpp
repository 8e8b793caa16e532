#include "views/page_focus.h"

#include "views/common.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>

PageFocus::PageFocus(QWidget* screen, QScrollArea* scroll, QList<QWidget*> parts,
                     QList<QWidget*> ownOrder)
    : QObject(screen), screen_(screen), scroll_(scroll), parts_(std::move(parts)),
      ownOrder_(std::move(ownOrder)) {
    // Tab and Enter reach the screen before the control that has the focus.
    qApp->installEventFilter(this);
}

QList<QWidget*> PageFocus::order() const {
    QList<QWidget*> order;
    std::function<void(QWidget*)> visit;
    const std::function<void(QLayout*)> walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* widget = item->widget())
                visit(widget);
            else if (QLayout* inner = item->layout())
                walk(inner);
        }
    };
    visit = [&](QWidget* widget) {
        if (ownOrder_.contains(widget)) {
            // Such a part keeps its own order: its focus chain.
            const QWidget* top = screen_->window();
            for (QWidget* w = top->nextInFocusChain(); w != top; w = w->nextInFocusChain())
                if (widget->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
                    order << w;
        } else if (widget->focusPolicy() & Qt::TabFocus) {
            order << widget;
        } else if (QLayout* layout = widget->layout()) {
            walk(layout);
        }
    };
    for (QWidget* part : parts_)
        visit(part);
    return order;
}

bool PageFocus::move(bool forward) {
    const QList<QWidget*> order = this->order();
    QWidget* focused = QApplication::focusWidget();
    const auto holds = [focused](QWidget* w) {
        return focused && (w == focused || w->isAncestorOf(focused));
    };
    const qsizetype at = std::find_if(order.begin(), order.end(), holds) - order.begin();
    const qsizetype count = order.size();
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype from = at == count ? (forward ? -1 : count) : at;
        QWidget* next = order[((from + (forward ? step : -step)) % count + count) % count];
        if (!next->isVisible() || !next->isEnabled())
            continue;
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (scroll_->widget()->isAncestorOf(next))
            scroll_->ensureWidgetVisible(next);
        return true;
    }
    return false;
}

void PageFocus::focusNear(QWidget* gone) {
    // A control shown in its stead beside it (Safe Mode's button for Control Mode's) takes the
    // focus; it has no place of its own yet. Otherwise the next one below where it was.
    const int top = gone->mapTo(screen_, QPoint(0, 0)).y();
    QWidget* below = nullptr;
    for (QWidget* w : order()) {
        if (w == gone || !w->isVisible() || !w->isEnabled())
            continue;
        if (w->parentWidget() == gone->parentWidget()) {
            below = w;
            break;
        }
        if (!below || below->mapTo(screen_, QPoint(0, 0)).y() < top)
            below = w;
    }
    if (below)
        below->setFocus(Qt::OtherFocusReason);
    else
        gone->clearFocus();
}

bool PageFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    QWidget* focused = QApplication::focusWidget();
    // Once per key, at the control that has the focus, when it is on this screen.
    if (watched != focused || !screen_->isAncestorOf(focused))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
        return move(true);
    if (key->key() == Qt::Key_Backtab && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier)
        return move(false);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier) {
        return pressAsEnter(focused);
    }
    return false;
}

PageScroll::PageScroll(std::function<void(QWidget*)> focusNear, QWidget* parent)
    : SteadyScroll(parent), focusNear_(std::move(focusNear)) {
    setFocusPolicy(Qt::NoFocus);
}

bool PageScroll::focusNextPrevChild(bool next) {
    // The window's own: it may not be the active one yet (a dialog has just closed).
    QWidget* from = window()->focusWidget();
    const bool lost =
        from && widget()->isAncestorOf(from) && !(from->isVisible() && from->isEnabled());
    if (!lost)
        return QScrollArea::focusNextPrevChild(next);
    if (!from->isVisible())
        focusNear_(from);
    // else disabled while its action runs: it keeps the focus
    return true;
}
