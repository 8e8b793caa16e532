#pragma once

#include "screens/first_run_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class AppState;
class BusySpinner;
class ConnectorHandoff;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ScheduleEditor;
class TermsBox;

// The setup wizard of a new computer: the terms, the church and its schedule, the console,
// then the first connector link. Four pages in one card, one shown at a time; what is typed
// stays while the operator moves between them. All setup goes to the service in one request
// when the console is confirmed. It updates in place whenever AppState notifies.
class FirstRunScreen : public QWidget {
    Q_OBJECT
public:
    explicit FirstRunScreen(AppState& state, bool animated, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _termsPage();
    QWidget* _campusPage();
    QWidget* _consolePage();
    QWidget* _donePage();
    void _showPage(int page);
    void _present();
    void _presentTerms();
    void _presentCampus();
    void _presentConsole();
    void _presentRows();
    void _presentDone();
    void _holdHeight();
    void _releaseHeight();

    QCoro::Task<> campusNext();
    void enterConsoleStep();
    QCoro::Task<> scan();
    QCoro::Task<> scanYamaha();
    void stopScan();
    void choose(const QString& value);
    QCoro::Task<> consoleNext();
    QCoro::Task<> go();
    QCoro::Task<> finishOrAsk();
    void finish();

    AppState& state_;
    bool animated_;
    FirstRunModel m_;
    int scanTurn_ = 0;           // a scan's answer counts only while no later one was asked for
    bool campusTouched_ = false; // the name field was typed in
    bool detailsOpen_ = false;   // the failed setup's details are shown
    QList<FoundConsole> rowsShown_;

    QFrame* card_;
    QLabel* step_;
    QLabel* title_;
    QLabel* description_;
    QList<QWidget*> pages_;
    // terms page
    TermsBox* terms_;
    QPushButton* termsNext_;
    // campus page
    QLineEdit* campus_;
    QLabel* campusError_;
    ScheduleEditor* editor_;
    QCheckBox* noRehearsal_;
    QLabel* campusNeeds_;
    QPushButton* campusNext_;
    // console page
    QWidget* progress_;
    QWidget* rows_;
    QVBoxLayout* rowsColumn_;
    QLabel* noneFound_;
    QWidget* scanButtons_;
    QPushButton* again_;
    QPushButton* yamaha_;
    QLabel* noYamaha_;
    QButtonGroup* choices_;
    QWidget* addressBlock_;
    QLineEdit* address_;
    QLabel* addressError_;
    QWidget* reachFail_;
    QLabel* reachText_;
    QPushButton* retry_;
    QPushButton* continueAnyway_;
    QLabel* connectError_;
    QPushButton* errorMore_;
    QLabel* errorDetails_;
    QPushButton* consoleBack_;
    QPushButton* consoleNext_;
    BusySpinner* spinner_;
    // done page
    QLabel* summary_;
    QVBoxLayout* doneColumn_;
    ConnectorHandoff* handoff_ = nullptr;
    QLabel* noLink_;
    QCheckBox* openByItself_;
};
