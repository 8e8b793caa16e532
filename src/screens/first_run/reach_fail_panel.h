#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The typed address did not answer: why, and "Try again" or "Continue anyway".
class ReachFailPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReachFailPanel(QWidget* parent = nullptr);
    // `address`: the one that was tried; `busy`: a request runs, so neither button may start one.
    void present(const QString& address, bool busy);
    void focusRetry();

signals:
    void retryPressed();
    void continuePressed();

private:
    QLabel* text_;
    QPushButton* retry_;
    QPushButton* continueAnyway_;
};
