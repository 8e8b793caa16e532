#pragma once

#include "views/steady_scroll.h"

#include <QList>
#include <QObject>
#include <functional>

// Tab, Shift+Tab and Enter on a screen whose cards sit in a scrolling page. Tab visits the
// controls in the order they are on screen, not in the order they were made: the parts given,
// top to bottom, each in its layouts' order. A part that keeps its own order is visited along
// its focus chain. The page scrolls to the control Tab reaches; Enter presses a button. The keys
// are served before the control that has the focus sees them, and only on `screen`.
class PageFocus : public QObject {
    Q_OBJECT
public:
    PageFocus(QWidget* screen, QScrollArea* scroll, QList<QWidget*> parts,
              QList<QWidget*> ownOrder);
    // The controls Tab visits, in the order they are on screen.
    QList<QWidget*> order() const;
    bool move(bool forward);
    // The control that had the focus is gone from view: one shown beside it in its stead, or
    // else the next one below where it was, takes the focus.
    void focusNear(QWidget* gone);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* screen_;
    QScrollArea* scroll_;
    QList<QWidget*> parts_;
    QList<QWidget*> ownOrder_;
};

// The page's scroll area. Qt moves the focus on, and scrolls to it, when the control that
// had it is disabled or hidden; here a disabled control keeps the focus (it comes back when
// the action ends) and a hidden one hands it on without scrolling. Tab is served by PageFocus.
class PageScroll : public SteadyScroll {
public:
    PageScroll(std::function<void(QWidget*)> focusNear, QWidget* parent);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    std::function<void(QWidget*)> focusNear_;
};
