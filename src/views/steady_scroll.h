#pragma once

#include <QScrollArea>

// A scroll area whose page keeps its width whether its scroll bar shows or not: the bar's room
// stays free while it is hidden, so that a page growing past the window's height does not shift
// what is centred on it sideways.
class SteadyScroll : public QScrollArea {
public:
    explicit SteadyScroll(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _keepRoom();
};
