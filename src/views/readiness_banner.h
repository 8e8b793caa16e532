#pragma once

#include "views/readiness_parts.h"

#include <QFrame>
#include <QList>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

// One reason in the banner: its text and its fix button.
class ReadinessReasonRow : public QWidget {
    Q_OBJECT
public:
    explicit ReadinessReasonRow(QWidget* parent = nullptr);
    void setReason(const ReadinessReason& reason);
    const ReadinessReason& reason() const { return reason_; }

signals:
    void fixPressed(const ReadinessReason& reason);

private:
    QLabel* text_;
    QPushButton* fix_;
    ReadinessReason reason_;
};

// Why the service is not armed, one row per reason, each with its fix.
class ReadinessBanner : public QFrame {
    Q_OBJECT
public:
    ReadinessBanner(const Readiness& readiness, ReasonCallback onFix, BoardCallback onChooseBoard,
                    QWidget* parent = nullptr);
    void setReadiness(const Readiness& readiness);
    void setLinkCheck(LinkCheck opens) { opens_ = std::move(opens); }

private:
    void _press(const ReadinessReason& reason);
    QCoro::Task<> _showSteps(ReadinessReason reason);
    QCoro::Task<> _chooseBoard(ReadinessReason reason);

    ReasonCallback onFix_;
    BoardCallback onChooseBoard_;
    LinkCheck opens_;
    QLabel* headline_;
    QVBoxLayout* rowsLayout_;
    QList<ReadinessReasonRow*> rows_;
    QLabel* notShown_; // under more reasons than are shown
};
