#pragma once

#include <QWidget>

// The width of the readable column the operator screens keep their content in.
constexpr int readableWidth = 820;

// A widget whose content keeps to the readable column, centred, however wide it gets: its
// layout's side margins grow beyond `side`.
class ReadableColumn : public QWidget {
    Q_OBJECT
public:
    explicit ReadableColumn(int side, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int side_;
};
