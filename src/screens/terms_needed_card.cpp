/*
 * Lays out one row that reminds the operator of the new terms: an icon, a title with its
 * explanation, and a button that calls the given function. It keeps no state and does not show or
 * hide itself, so its owner decides when it is on the screen.
 */
#include "screens/terms_needed_card.h"

#include "theme/suite_theme.h"
#include "views/common.h"
#include "views/line_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Used for both the label and the icon drawn in it, so the two stay the same size.
constexpr int iconSize = 24;
} // namespace

TermsNeededCard::TermsNeededCard(std::function<void()> review, QWidget* parent) : QFrame(parent) {
    setObjectName("terms-needed-card");
    // The theme has no error container: its error panel, with on-error text, stands in.
    setProperty("panel", "error");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(0);
    auto* icon = plainLabel(this);
    icon->setObjectName("terms-needed-icon");
    icon->setFixedSize(iconSize, iconSize);
    showLineIcon(
        icon,
        [](const QWidget* widget) {
            // The colour is looked up from the widget's palette at each call, so it suits a light
            // or a dark theme when the icon is drawn again.
            return documentIcon(suiteColors(isDarkPalette(widget->palette())).onError);
        },
        iconSize);
    // Aligned to the top, the icon stays beside the title when the text wraps to more lines.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(12);

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* title = plainLabel(QStringLiteral("Accept the new terms"), this);
    title->setObjectName("terms-needed-title");
    title->setProperty("role", "title-medium");
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    words->addWidget(title);
    auto* text = plainLabel(QStringLiteral("Tessil won't take in audio from the board on this "
                                           "computer until the new terms are accepted."),
                            this);
    text->setObjectName("terms-needed-text");
    text->setWordWrap(true);
    words->addWidget(text);
    // The words take the spare width.
    row->addLayout(words, 1);
    row->addSpacing(8);

    auto* button =
        kindButton(QStringLiteral("Review the new terms"), "terms-needed-review", "filled", this);
    // The function is moved into the connection, since the parameter ends with the constructor; it
    // must be callable.
    connect(button, &QPushButton::clicked, this, [review = std::move(review)] { review(); });
    row->addWidget(button, 0, Qt::AlignVCenter);
}
