/*
 * Builds a framed card from widgets handed to it: a header row of title, chip and trailing view
 * above the body. Optional pieces left null are skipped, and the fonts are derived from the ones
 * the labels already have.
 */
#include "views/info_card.h"

#include "views/common.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TitleChip::TitleChip(const QString& text, QWidget* parent) : QLabel(text, parent) {
    plainText(this);
    setProperty("chip", true);
    setProperty("role", "small");
    setContentsMargins(6, 2, 6, 2);
    QFont medium = font();
    medium.setWeight(QFont::Medium);
    setFont(medium);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

InfoCard::InfoCard(const QString& objectName, const QString& title, QWidget* body,
                   QWidget* trailing, TitleChip* chip, QWidget* parent)
    : QFrame(parent), title_(plainLabel(title, this)), body_(body), trailing_(trailing) {
    setObjectName(objectName);
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_->setProperty("role", "title-medium");
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    header->addWidget(title_);
    if (chip)
        header->addWidget(chip);
    // The stretch takes up the spare width, so the title and chip stay left and the trailing view
    // is pushed right.
    header->addStretch(1);
    if (trailing)
        header->addWidget(trailing);
    column->addLayout(header);
    if (body)
        column->addWidget(body);
}

// Needs a body, and one that has no layout yet: Qt refuses a second layout on the same widget.
QVBoxLayout* InfoCard::bodyColumn(int spacing) {
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

void InfoCard::setTitle(const QString& title) {
    setTextIfChanged(title_, title);
}
