#pragma once

#include <QColor>
#include <QWidget>

// The status dot's colours: green when on, red when off.
namespace tone {
inline const QColor good{0x3F, 0xB7, 0x7E};
inline const QColor off{0xD6, 0x45, 0x45};
} // namespace tone

// A filled 10 × 10 circle: green when on, red when off.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {10, 10}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_ = false;
};
