#pragma once

#include "worker/readiness.h"

#include <QFrame>

class QLabel;

// The readiness lines that only tell: what the service is doing, and what it listens to.

// "Checking…" while the service runs a check.
class ReadinessChecking : public QFrame {
    Q_OBJECT
public:
    explicit ReadinessChecking(const Readiness& readiness, QWidget* parent = nullptr);
    void setReadiness(const Readiness& readiness);
};

// The one line saying what the service listens to.
class ReadinessListening : public QWidget {
    Q_OBJECT
public:
    explicit ReadinessListening(const Readiness& readiness, QWidget* parent = nullptr);
    void setReadiness(const Readiness& readiness);

private:
    QLabel* text_;
};
