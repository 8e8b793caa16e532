/*
 * Lays out the bar at the top of the window: the brand, a glyph and chip for the mode, a developer
 * chip and the refresh button. The present methods only update these widgets in place, and a press
 * of refresh goes out as a signal for the owner to act on. The glyph's tooltip and accessible name
 * are set by separate methods once there is a status.
 */
#include "screens/top_bar.h"

#include "theme/brand_mark.h"
#include "views/info_card.h"
#include "views/readable_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TopBar::TopBar(QWidget* parent) : ReadableColumn(20, parent) {
    setObjectName("top-bar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 8);
    row->setSpacing(10);
    row->addWidget(new SuiteMarkIcon(26, this));
    auto* wordmark = suiteWordmark(18, this);
    wordmark->setObjectName("wordmark");
    // Lets the wordmark give way when the window is narrow.
    wordmark->setMinimumWidth(0);
    row->addWidget(wordmark);
    glyph_ = plainLabel(this);
    glyph_->setObjectName("mode-glyph");
    glyph_->setProperty("mode", "safe");
    QFont glyphFont = glyph_->font();
    glyphFont.setPixelSize(18);
    glyph_->setFont(glyphFont);
    row->addWidget(glyph_);
    modeChip_ = new TitleChip(QStringLiteral("Control Mode"), this);
    modeChip_->setObjectName("mode-chip");
    modeChip_->setProperty("mode", "control");
    row->addWidget(modeChip_);
    devChip_ = new TitleChip(QStringLiteral("Dev"), this);
    devChip_->setObjectName("dev-chip");
    row->addWidget(devChip_);
    // The stretch takes the spare width and so keeps refresh at the right end.
    row->addStretch(1);
    auto* refresh = new QToolButton(this);
    refresh->setObjectName("refresh");
    refresh->setProperty("kind", "glyph");
    refresh->setToolTip(QStringLiteral("Refresh"));
    // The button's text is only an arrow, so a screen reader needs a name in words.
    refresh->setAccessibleName(refresh->toolTip());
    refresh->setText(QStringLiteral("↻"));
    refresh->setAutoRaise(true);
    refresh->setShortcut(QKeySequence::Refresh); // F5 here, Cmd+R on a Mac
    connect(refresh, &QToolButton::clicked, this, &TopBar::refreshRequested);
    row->addWidget(refresh);
}

void TopBar::presentDev(bool devMode) {
    setShown(devChip_, devMode);
}

// The glyph is the same as for a mode that is not armed. Tooltip and name both become "Tessil", so
// presentMode and showModeTip are both needed to replace them when a status comes.
void TopBar::presentNoStatus() {
    setTextIfChanged(glyph_, QStringLiteral("◐"));
    glyph_->setToolTip(QStringLiteral("Tessil"));
    glyph_->setAccessibleName(glyph_->toolTip());
    setShown(modeChip_, false);
}

// When armed, the glyph is filled, its property is "control" and the chip shows; otherwise it is
// half filled, "safe" and without the chip. The mode's name goes to the accessible name, since the
// glyph alone says nothing in words.
void TopBar::presentMode(bool armed, const QString& modeName) {
    setTextIfChanged(glyph_, armed ? QStringLiteral("●") : QStringLiteral("◐"));
    setStyleProperty(glyph_, "mode", armed ? QStringLiteral("control") : QStringLiteral("safe"));
    setShown(modeChip_, armed);
    if (glyph_->accessibleName() != modeName)
        glyph_->setAccessibleName(modeName);
}

void TopBar::showModeTip(const QString& tip) {
    if (glyph_->toolTip() != tip)
        glyph_->setToolTip(tip);
}
