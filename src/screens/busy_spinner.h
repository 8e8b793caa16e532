#pragma once

#include <QWidget>

class QVariantAnimation;

// A small turning arc in the colour of the text around it: work is under way. Still when
// animation is off.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(bool animated, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QVariantAnimation* turn_ = nullptr;
    int angle_ = 0;
};
