#pragma once

#include "screens/first_run_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class AppState;
class CampusPage;
class ConsolePage;
class DonePage;
class QFrame;
class QLabel;
class TermsPage;

// The setup wizard of a new computer: the terms, the church and its schedule, the console,
// then the first connector link. Four pages in one card, one shown at a time; what is typed
// stays while the operator moves between them. All setup goes to the service in one request
// when the console is confirmed. It updates in place whenever AppState notifies.
class FirstRunScreen : public QWidget {
    Q_OBJECT
public:
    explicit FirstRunScreen(AppState& state, bool animated, QWidget* parent = nullptr);

    // What the pages ask for.
    void enterConsoleStep();
    QCoro::Task<> scan();
    QCoro::Task<> scanYamaha();
    void choose(const QString& value);
    // Tries the typed address before setting up with it; the simulator needs no try.
    QCoro::Task<> consoleNext();
    QCoro::Task<> go();
    // Leaves, asking first to copy a link that was not copied.
    QCoro::Task<> finishOrAsk();
    void finish();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _connectPages();
    void _showPage(int page);
    void _present();
    void _holdHeight();
    void _releaseHeight();
    QCoro::Task<> _campusNext();
    void _stopScan();

    AppState& state_;
    bool animated_;
    FirstRunModel model_;
    int scanTurn_ = 0; // a scan's answer counts only while no later one was asked for

    QFrame* card_;
    QLabel* step_;
    QLabel* title_;
    QLabel* description_;
    TermsPage* terms_;
    CampusPage* campus_;
    ConsolePage* console_;
    DonePage* done_;
    QList<QWidget*> pages_;
};
