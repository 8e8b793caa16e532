#pragma once

#include <QFrame>
#include <QPointer>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class QPushButton;

// The message line as a strip floating at the top of a scrolling page, so a message coming
// or going moves nothing under the pointer. With details it says so: a tap on the strip (or
// its "Show details") shows them, the next tap hides them. Details open for one message
// only: a new message starts with them hidden.
class MessageBanner : public QFrame {
    Q_OBJECT
public:
    explicit MessageBanner(QAbstractScrollArea* over);
    void present(const std::optional<QString>& message, const std::optional<QString>& details);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _showDetails();
    void _toggleDetails();
    // Over the top of the page, as wide as its readable column.
    void _place();

    QPointer<QWidget> page_; // the scroll area's viewport
    QLabel* text_;
    QPushButton* more_;
    QLabel* details_;
    std::optional<QString> detailsOpenFor_;
    QString message_;
    std::optional<QString> detailText_;
};
