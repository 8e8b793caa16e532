#pragma once

#include "screens/first_run_model.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QVBoxLayout;

// A found console as one of the choices: its name in bold, what it is and its address below.
class ConsoleRow : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleRow(QWidget* parent = nullptr);
    // Unchanged texts touch nothing.
    void present(const FoundConsole& console);
    QRadioButton* radio() const { return radio_; }

private:
    QRadioButton* radio_;
    QLabel* detail_;
};

// The consoles a scan found, one choice each in `choices`, at most shownAtMost::consoles of
// them with a line counting the rest. A console keeps its row from one scan to the next.
class FoundConsoles : public QWidget {
    Q_OBJECT
public:
    explicit FoundConsoles(QButtonGroup* choices, QWidget* parent = nullptr);
    void present(const QList<FoundConsole>& found);

private:
    QButtonGroup* choices_;
    QVBoxLayout* rowsColumn_;
    QList<ConsoleRow*> rows_;
    QStringList keys_; // rows_'s consoles: each address and how often it came before it
    QLabel* notShown_;
};
