#pragma once

#include <QFrame>
#include <QLabel>

class QVBoxLayout;

// The space after each card of a column of cards.
constexpr int cardGap = 14;

// A short text inside a rounded outline in the theme's tertiary colour.
class TitleChip : public QLabel {
    Q_OBJECT
public:
    explicit TitleChip(const QString& text, QWidget* parent = nullptr);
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
    // The body's column, edge to edge, its items `spacing` apart (-1: the style's spacing).
    QVBoxLayout* bodyColumn(int spacing = -1);

private:
    QLabel* title_;
    QWidget* body_;
    QWidget* trailing_;
};
