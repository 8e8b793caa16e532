/*
 * Shows one checkable button per theme mode and keeps two directions apart. A click emits
 * modeChosen() and stores nothing here, while present() checks the button of the mode in use
 * without emitting it. Both rest on the segments table, from which the constructor builds the
 * buttons in order.
 */
#include "screens/appearance_card.h"

#include "theme/suite_theme.h"
#include "views/info_card.h"
#include "views/line_icons.h"
#include "wording/language.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct Segment {
    ThemeMode mode;
    const char* text;
    const char* id;
    QIcon (*icon)(const QWidget*);
};
// This order is the one on screen and also that of segments_, which present() matches to the table
// by index.
constexpr Segment segments[] = {
    {ThemeMode::light, "Light", "theme-mode-light", sunIcon},
    {ThemeMode::dark, "Dark", "theme-mode-dark", moonIcon},
    {ThemeMode::system, "System", "theme-mode-system", autoBrightnessIcon},
};

// The icon in the primary colour, and in the colour of text on it for the chosen segment.
QIcon segmentIcon(const QWidget* widget, QIcon (*icon)(const QWidget*)) {
    QIcon both = icon(widget);
    const QColor onPrimary = suiteColors(isDarkPalette(widget->palette())).onPrimary;
    both.addPixmap(drawnPixmap(32,
                               [&](QPainter& painter) {
                                   painter.drawPixmap(0, 0, both.pixmap(32, 32));
                                   // SourceIn keeps each pixel's coverage and swaps its colour, so
                                   // the fill takes the icon's shape: clear pixels stay clear, and
                                   // a half-covered edge stays half-covered.
                                   painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                                   painter.fillRect(QRect(0, 0, 32, 32), onPrimary);
                               }),
                   QIcon::Normal, QIcon::On);
    return both;
}
} // namespace

AppearanceCard::AppearanceCard(QWidget* parent)
    : InfoCard("appearance-card", QStringLiteral("Appearance"), new QWidget, nullptr, nullptr,
               parent) {
    auto* column = bodyColumn(12);
    column->addWidget(smallText(QStringLiteral("Choose a look for this %1. Dark suits a dim FOH "
                                               "booth; System follows %2.")
                                    .arg(computerWord(), systemWord()),
                                "appearance-text", body()));
    auto* choices = new QWidget(body());
    choices->setObjectName("theme-mode");
    auto* row = new QHBoxLayout(choices);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* group = new QButtonGroup(choices);
    // Checking one button unchecks the one before it, so present() never has to uncheck. A click
    // on the button already chosen leaves it checked but still emits modeChosen().
    group->setExclusive(true);
    for (const Segment& segment : segments) {
        auto* button = new QPushButton(QString::fromLatin1(segment.text), choices);
        button->setObjectName(segment.id);
        button->setProperty("chip", true);
        button->setCheckable(true);
        button->setAutoDefault(false);
        pressOnEnter(button);
        showLineIcon(button, [icon = segment.icon](const QWidget* widget) {
            return segmentIcon(widget, icon);
        });
        group->addButton(button);
        row->addWidget(button);
        segments_.append(button);
        // clicked, not toggled: only the operator's choice is stored.
        connect(button, &QPushButton::clicked, this,
                [this, mode = segment.mode] { emit modeChosen(mode); });
    }
    row->addStretch(1);
    column->addWidget(choices);
}

void AppearanceCard::present(ThemeMode mode) {
    // setChecked() raises toggled, not clicked, so a presented mode is not reported back as a
    // choice.
    for (qsizetype i = 0; i < segments_.size(); ++i)
        if (segments[i].mode == mode && !segments_[i]->isChecked())
            segments_[i]->setChecked(true);
}
