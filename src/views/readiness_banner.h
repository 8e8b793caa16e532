#pragma once

#include "worker/readiness.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QToolButton;
class QVBoxLayout;

// The readiness views at the top of the main screen. Each is given the current Readiness,
// hides itself when it has nothing to show, and on a new Readiness changes only what differs.

using ReasonCallback = std::function<void(const ReadinessReason&)>;
using BoardCallback = std::function<void(const QString& console)>;
// Whether this computer can open a fix's link; where it cannot, its steps show instead.
using LinkCheck = std::function<bool(const QString& link)>;

// A glyph of the readiness views drawn as an icon one line of `text` high, in the text colour
// the theme gives labels where it sits.
class ReadinessIcon : public QLabel {
    Q_OBJECT
public:
    enum class Kind { warning, info, checking, listening };
    ReadinessIcon(Kind kind, const QLabel* text, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
    QPointer<const QLabel> text_;
};

// "Checking…" while the service runs a check.
class ReadinessChecking : public QFrame {
    Q_OBJECT
public:
    explicit ReadinessChecking(const Readiness& readiness, QWidget* parent = nullptr);
    void setReadiness(const Readiness& readiness);
};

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

// The numbered steps of a fix; accepted by "Check again", which a notice's steps lack.
class ReadinessStepsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReadinessStepsDialog(const ReadinessReason& reason, bool offerCheck = true,
                                  QWidget* parent = nullptr);
};

// The boards a fix offers; finishes with the chosen board's place in `choices` plus one, or
// Rejected for "Cancel".
class ChooseBoardDialog : public QDialog {
    Q_OBJECT
public:
    ChooseBoardDialog(const QString& title, const QList<BoardChoice>& choices,
                      QWidget* parent = nullptr);
};
