#pragma once

#include "views/readiness_parts.h"

#include <QFrame>
#include <QList>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// One advisory: its text, an open button when it carries a link, and a dismiss button.
class ReadinessNoticePanel : public QFrame {
    Q_OBJECT
public:
    explicit ReadinessNoticePanel(QWidget* parent = nullptr);
    void setReason(const ReadinessReason& reason);
    const ReadinessReason& reason() const { return reason_; }

signals:
    void openPressed(const ReadinessReason& reason);
    void dismissPressed(const ReadinessReason& reason);

private:
    QLabel* text_;
    QPushButton* open_;
    QToolButton* dismiss_;
    ReadinessReason reason_;
};

// The service's advisories, shown whatever the state.
class ReadinessNotices : public QWidget {
    Q_OBJECT
public:
    ReadinessNotices(const Readiness& readiness, ReasonCallback onOpen, ReasonCallback onDismiss,
                     QWidget* parent = nullptr);
    void setReadiness(const Readiness& readiness);
    void setLinkCheck(LinkCheck opens) { opens_ = std::move(opens); }

private:
    void _open(const ReadinessReason& reason);
    QCoro::Task<> _showSteps(ReadinessReason reason);

    ReasonCallback onOpen_;
    ReasonCallback onDismiss_;
    LinkCheck opens_;
    QVBoxLayout* panelsLayout_;
    QList<ReadinessNoticePanel*> panels_;
    QLabel* notShown_; // under more notices than are shown
};
