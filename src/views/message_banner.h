#pragma once

#include <QFrame>
#include <optional>

class QLabel;

// The message line as a strip; a tap shows its details, the next tap hides them. Details
// open for one message only: a new message starts with them hidden.
class MessageBanner : public QFrame {
    Q_OBJECT
public:
    explicit MessageBanner(QWidget* parent = nullptr);
    void present(const std::optional<QString>& message, const std::optional<QString>& details);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _showDetails();
    void _toggleDetails();

    QLabel* text_;
    QLabel* details_;
    std::optional<QString> detailsOpenFor_;
    QString message_;
    std::optional<QString> detailText_;
};
