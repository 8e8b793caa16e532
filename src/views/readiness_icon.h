#pragma once

#include <QLabel>
#include <QPointer>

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
