#pragma once

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <qcoro/qcorotask.h>

// The status dot's colours: green when on, red when off.
namespace tone {
inline const QColor good{0x3F, 0xB7, 0x7E};
inline const QColor off{0xD6, 0x45, 0x45};
} // namespace tone

// Sets a label's text only when it differs, so an unchanged poll repaints nothing.
void setTextIfChanged(QLabel* label, const QString& text);
// Colours a label's text by meaning ("good", "warn" or "error"); the theme holds the colours.
void setTone(QLabel* label, const char* tone);
// Shows or hides only when that changes.
void setShown(QWidget* widget, bool shown);

// A short text inside a rounded outline in the theme's tertiary colour.
class TitleChip : public QLabel {
    Q_OBJECT
public:
    explicit TitleChip(const QString& text, QWidget* parent = nullptr);
};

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

// The card frame of the operator screens: a header row (title, optional chip, optional
// trailing view at the right end) and a body 10 points below it.
class InfoCard : public QFrame {
    Q_OBJECT
public:
    InfoCard(const QString& objectName, const QString& title, QWidget* body,
             QWidget* trailing = nullptr, TitleChip* chip = nullptr, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QLabel* titleLabel() const { return title_; }
    QWidget* body() const { return body_; }
    QWidget* trailing() const { return trailing_; }

private:
    QLabel* title_;
    QWidget* body_;
    QWidget* trailing_;
};

// Opens a dialog window-modally and yields its result when it closes. Tests answer it by
// finding it by its identifier among the top-level widgets.
QCoro::Task<int> showDialog(QPointer<QDialog> dialog);
