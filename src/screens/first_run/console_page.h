#pragma once

#include "screens/first_run_model.h"

#include <QWidget>

class BusySpinner;
class FoundConsoles;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ReachFailPanel;
class SetupError;

// The wizard's third page: the consoles a scan found, an address to type or the simulator, in
// one group of choices; then what went wrong, if anything, and Next.
class ConsolePage : public QWidget {
    Q_OBJECT
public:
    explicit ConsolePage(bool animated, QWidget* parent = nullptr);
    void present(const FirstRunModel& model);
    QWidget* firstControl() const;
    void focusScanAgain();
    void focusRetry();
    void announceError();

signals:
    // A choice's value: "sim", "manual" or a found console's address.
    void chosen(const QString& value);
    void addressTyped(const QString& text);
    void scanPressed();
    void yamahaPressed();
    void stopPressed();
    // Next, or "Try again" after the address did not answer.
    void nextPressed();
    void continueAnywayPressed();
    void backPressed();

protected:
    // Pressing into the address field means typing one.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _addScan(QVBoxLayout* column);
    void _addAddress(QVBoxLayout* column);
    void _addButtons(QVBoxLayout* column, bool animated);

    QString selected_; // the choice last shown selected
    QButtonGroup* choices_;
    QWidget* progress_;
    FoundConsoles* rows_;
    QLabel* noneFound_;
    QWidget* scanButtons_;
    QPushButton* again_;
    QPushButton* yamaha_;
    QLabel* noYamaha_;
    QWidget* addressBlock_;
    QLineEdit* address_;
    QLabel* addressError_;
    ReachFailPanel* reachFail_;
    SetupError* error_;
    QPushButton* back_;
    QPushButton* next_;
    BusySpinner* spinner_;
};
