#pragma once

#include <QLabel>

// One line of text from outside (a name, a version) that never widens its page: cut with "…"
// to the width it is given, the whole text in its tooltip and its accessible name.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString _shown() const;
};

// Word-wraps a label and lets the layout give it any width: a word longer than the line is cut
// at the edge rather than raising the page's smallest width. Its width as wished stays.
void wrapWithin(QLabel* label);
