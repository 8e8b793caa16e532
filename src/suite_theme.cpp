/*
 * Turns one choice, dark or light, into the application's look, and draws its mark. suiteColors()
 * is the source of most colours: suiteSheetColors() derives the sheet's named colours from it,
 * suiteStyleSheet() puts them into the template, suitePalette() fills the Qt palette, and
 * applySuiteTheme() installs both. The mark is described by curves in a unit square with y
 * pointing down; they are widened into filled bands for painting, and the wave is also cut into
 * cross lines at even distances. Widgets showing the mark read their own palette, so they follow a
 * theme change without being told.
 */
#include "suite_theme.h"

#include "app_state.h"

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyle>
#include <QStyleFactory>
#include <optional>

// Both forms fill the same fields, so a new role needs a value in each list. The names in a
// designated initializer must keep the order in which SuiteColors declares them, or the code does
// not compile.
SuiteColors suiteColors(bool dark) {
    // The roles the theme fixes; the others come from the scheme generated from the seed.
    const QColor seed(0xB66666);
    // The outline is the seed made translucent, so it tints whatever lies beneath it. The dark
    // form needs more of it, 22% against 14%, to stay visible.
    QColor outline = seed;
    outline.setAlphaF(dark ? 0.22 : 0.14);
    // The error panel is the same in both forms, and so is the dark ring on its white buttons.
    const QColor errorFill(0xD23232);
    const QColor onError(Qt::white);
    const QColor errorFocus(0x2A1F1F);
    // In the dark form this amber also serves as the text colour; the light form has a darker one
    // for text, since amber on a pale ground is hard to read.
    const QColor warn(0xE0A33E);
    if (dark)
        return {.seed = seed,
                .primary = QColor(0xC47A7A),
                .onPrimary = QColor(0xFCF9F7),
                .surface = QColor(0x1E1817),
                .onSurface = QColor(0xFCF9F7),
                .window = QColor(0x14100F),
                .error = QColor(0xD64545),
                .card = QColor(0x241D1B),
                .outline = outline,
                .fieldOutline = QColor(0xA08C8B),
                .secondaryContainer = QColor(0x5D3F3F),
                .onSecondaryContainer = QColor(0xFFDAD8),
                .tertiary = QColor(0xE4C18D),
                .surfaceContainerHighest = QColor(0x3D3232),
                .onSurfaceVariant = QColor(0xD7C1C0),
                .primaryText = QColor(0xCC8D8D),
                .primaryFill = QColor(0xB25151),
                .errorText = QColor(0xE38181),
                .errorFill = errorFill,
                .onError = onError,
                .goodText = QColor(0x3FB77E),
                .warn = warn,
                .warnText = warn,
                .warnContainer = QColor(0x3E3020),
                .focus = QColor(0xFCF9F7),
                .errorFocus = errorFocus};
    return {.seed = seed,
            .primary = QColor(0xB66666),
            .onPrimary = QColor(0xFCF9F7),
            .surface = QColor(0xF3EEEA),
            .onSurface = QColor(0x2A1F1F),
            .window = QColor(0xFCF9F7),
            .error = QColor(0xD64545),
            .card = QColor(Qt::white),
            .outline = outline,
            .fieldOutline = QColor(0x857372),
            .secondaryContainer = QColor(0xFFDAD8),
            .onSecondaryContainer = QColor(0x5D3F3F),
            .tertiary = QColor(0x745A2F),
            .surfaceContainerHighest = QColor(0xF0DEDD),
            .onSurfaceVariant = QColor(0x524343),
            .primaryText = QColor(0x984848),
            .primaryFill = QColor(0xAE5555),
            .errorText = QColor(0xB82929),
            .errorFill = errorFill,
            .onError = onError,
            .goodText = QColor(0x2A7954),
            .warn = warn,
            .warnText = QColor(0x875C14),
            .warnContainer = QColor(0xF9EDD8),
            .focus = QColor(0x2A1F1F),
            .errorFocus = errorFocus};
}

namespace {
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// A state layer: `over` laid on `base` at the given strength, kept opaque.
QColor mix(const QColor& base, const QColor& over, double amount) {
    // An amount of 0 gives `base` and 1 gives `over`; keep it between them so that each channel
    // stays in range. With black at 0.08, a red of 174 becomes 174 * 0.92, about 160. Alpha is not
    // passed on, which is what makes the result opaque.
    return QColor::fromRgbF(base.redF() + (over.redF() - base.redF()) * amount,
                            base.greenF() + (over.greenF() - base.greenF()) * amount,
                            base.blueF() + (over.blueF() - base.blueF()) * amount);
}

// The short-notice bar stays dark in both forms.
std::pair<QColor, QColor> noticeColors(bool dark) {
    return dark ? std::pair{QColor(0x3D3232), QColor(0xF0DEDD)}
                : std::pair{QColor(0x382E2E), QColor(0xFFEDEC)};
}

// What floats over the page (the message strip) takes the other form's surface, so it stands
// apart from the panels and cards it covers: its fill, its text and its links.
struct Inverse {
    QColor surface;
    QColor onSurface;
    QColor primary;
};
Inverse inverseColors(bool dark) {
    // The dark form borrows the light form's surface, text and primaryText. The light form uses
    // the same pair as its notice bar, with a pale link colour. A change to those values elsewhere
    // has to be repeated here.
    return dark ? Inverse{QColor(0xF3EEEA), QColor(0x2A1F1F), QColor(0x984848)}
                : Inverse{QColor(0x382E2E), QColor(0xFFEDEC), QColor(0xFFB4AB)};
}

// Qt style sheets take alpha as a whole number up to 255. The light form's "hover", 0xB66666 at
// 0.08, is written as rgba(182, 102, 102, 20). Opaque colours take the short #rrggbb form.
QString css(const QColor& colour) {
    if (colour.alpha() == 255)
        return colour.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// The sheet's few images are drawn ahead and shipped as resources, one set per form, so that
// starting writes no files and encodes nothing.
QString sheetImage(const char* name, bool dark) {
    // For example, "check-on" in the dark form gives ":/icons/check-on-dark.png". A new image
    // therefore needs two resources, one with each ending.
    return QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(name), dark ? "dark" : "light");
}

// Each $(name) must be a key in suiteSheetColors() or in the text table of suiteStyleSheet(); any
// other stays in the sheet as it is. Between equally specific rules the later one wins, which is
// why the focus rings come last. The sizes are tied together: a plain button is 36 + 2 * 2 = 40
// pixels high, so its radius is 20, and an outlined one reaches the same 40 with 38 + 2 * 1. Under
// focus its border grows to 2 while height and padding shrink to match.
const char* const sheetTemplate = R"(
QToolTip { color: $(onNotice); background: $(notice); border: none; padding: 4px 8px; }

QPushButton {
    color: $(onPrimary); background: $(primaryFill); border: 2px solid transparent;
    border-radius: 20px; outline: none; min-height: 36px; min-width: 80px; padding: 0 18px;
    font-weight: 600;
}
QPushButton:hover { background: $(primaryHover); }
QPushButton:pressed { background: $(primaryPressed); }
QPushButton:disabled { color: $(disabledContent); background: $(disabledContainer); }

QPushButton[kind="tonal"] {
    color: $(onSecondaryContainer); background: $(secondaryContainer); min-width: 0;
}
QPushButton[kind="tonal"]:hover { background: $(tonalHover); }
QPushButton[kind="tonal"]:pressed { background: $(tonalPressed); }
QPushButton[kind="tonal"]:disabled { color: $(disabledContent); background: $(disabledContainer); }

QPushButton[compact="true"] { min-height: 26px; border-radius: 15px; padding: 0 12px; }
QFrame[panel="notice"] > QPushButton[kind="tonal"] { background: $(card); }

QPushButton[kind="outlined"] {
    color: $(primaryText); background: transparent; border: 1px solid $(fieldOutline);
    min-height: 38px; min-width: 0; padding: 0 19px;
}
QPushButton[kind="outlined"]:hover { background: $(hover); }
QPushButton[kind="outlined"]:pressed { background: $(pressed); }
QPushButton[kind="outlined"]:disabled {
    color: $(disabledContent); background: transparent; border-color: $(disabledContainer);
}

QPushButton[kind="text"], QPushButton:flat {
    color: $(primaryText); background: transparent; min-width: 0; padding: 0 10px;
}
QPushButton[kind="text"]:hover, QPushButton:flat:hover { background: $(hover); }
QPushButton[kind="text"]:pressed, QPushButton:flat:pressed { background: $(pressed); }
QPushButton[kind="text"]:disabled, QPushButton:flat:disabled {
    color: $(disabledContent); background: transparent;
}
/* A text button near the edge of the controls above it; its ring keeps a little room. */
QPushButton[inset="none"] { padding: 0 4px; border-radius: 8px; }

/* The action a question is about is filled, whatever else the button is. */
QPushButton[emphasised="true"] { color: $(onPrimary); background: $(primaryFill); }
QPushButton[emphasised="true"]:hover { background: $(primaryHover); }
QPushButton[emphasised="true"]:pressed { background: $(primaryPressed); }
QPushButton[emphasised="true"]:disabled {
    color: $(disabledContent); background: $(disabledContainer);
}
/* "Try again" while it tries, when it is off: quieter, and still readable. */
QPushButton#fatal-retry[busy="true"], QPushButton#fatal-retry:disabled {
    color: $(onSecondaryContainer); background: $(secondaryContainer);
}

QPushButton[segment] {
    color: $(onSurface); background: transparent; border: 1px solid $(fieldOutline);
    border-radius: 0; min-height: 34px; min-width: 0; padding: 0 16px; font-weight: 500;
}
QPushButton[segment="middle"], QPushButton[segment="last"] { border-left: none; }
QPushButton[segment="first"] { border-top-left-radius: 18px; border-bottom-left-radius: 18px; }
QPushButton[segment="last"] { border-top-right-radius: 18px; border-bottom-right-radius: 18px; }
QPushButton[segment]:hover { background: $(hover); }
QPushButton[segment]:pressed { background: $(pressed); }
QPushButton[segment]:checked { color: $(onPrimary); background: $(primaryFill); }
QPushButton[segment]:checked:hover { background: $(primaryHover); }
QPushButton[segment]:disabled { color: $(disabledContent); background: transparent; }
QPushButton[segment]:checked:disabled { background: $(disabledContainer); }

QFrame[card="true"] {
    background: $(card); border: 1px solid $(outline); border-radius: 16px;
}
QLabel[chip="true"] {
    color: $(tertiary); background: transparent; border: 1px solid $(tertiary);
    border-radius: 6px;
}
QLabel[wordmark="true"], QLabel#mode-glyph { color: $(primary); }

/* Control Mode stands out in the warning role wherever it shows; the card's wider edge takes
   the pixel back from the padding, so nothing in it moves when the mode changes. */
QFrame#mode-card[mode="control"] {
    background: $(warnContainer); border: 2px solid $(warn); padding: -1px;
}
QFrame#mode-card[mode="control"] > QLabel { color: $(warnText); }
QLabel#mode-chip[mode="control"] {
    color: $(warnText); background: $(warnContainer); border-color: $(warn); font-weight: 700;
}
QLabel#mode-glyph[mode="control"] { color: $(warnText); }

QPushButton[kind="link"] {
    color: $(primaryText); background: transparent; border-radius: 4px; padding: 0;
    min-width: 0; min-height: 0; text-decoration: underline;
}
QPushButton[kind="link"]:disabled { color: $(disabledContent); }
QToolButton {
    background: transparent; border: 2px solid transparent; border-radius: 8px; outline: none;
}
QToolButton:hover { background: $(hover); }
QToolButton:pressed { background: $(pressed); }
QToolButton#refresh { color: $(onSurfaceVariant); font-size: 20px; padding: 2px; }
QPushButton[chip="true"] {
    color: $(onSurface); background: transparent; border: 1px solid $(fieldOutline);
    border-radius: 8px; padding: 4px 10px; min-width: 0; min-height: 0;
}
QPushButton[chip="true"]:hover { background: $(hover); }
QPushButton[chip="true"]:checked {
    color: $(onPrimary); background: $(primaryFill); border-color: $(primaryFill);
}
QPushButton[chip="true"]:disabled { color: $(disabledContent); border-color: $(disabledContainer); }

QLineEdit, QComboBox, QAbstractSpinBox, QPlainTextEdit, QTextEdit {
    color: $(onSurface); background: transparent; border: 1px solid $(fieldOutline);
    border-radius: 4px; padding: 5px 8px;
    selection-color: $(onPrimary); selection-background-color: $(primaryFill);
}
QLineEdit:hover, QComboBox:hover, QAbstractSpinBox:hover, QPlainTextEdit:hover, QTextEdit:hover {
    border-color: $(onSurface);
}
QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus, QPlainTextEdit:focus, QTextEdit:focus {
    border: 2px solid $(primaryText); padding: 4px 7px;
}
QLineEdit[error="true"], QLineEdit[error="true"]:focus { border-color: $(errorText); }
QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled, QPlainTextEdit:disabled,
QTextEdit:disabled {
    color: $(disabledContent); border-color: $(disabledContainer);
}
QAbstractSpinBox { padding-right: 22px; }
QAbstractSpinBox:focus { padding-right: 21px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    subcontrol-origin: border; width: 20px; border: none; background: transparent;
}
QAbstractSpinBox::up-button { subcontrol-position: top right; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; }
QAbstractSpinBox::up-arrow { image: url($(arrowUp)); }
QAbstractSpinBox::down-arrow, QComboBox::down-arrow { image: url($(arrowDown)); }
QAbstractSpinBox::up-arrow:disabled { image: url($(arrowUpDisabled)); }
QAbstractSpinBox::down-arrow:disabled, QComboBox::down-arrow:disabled {
    image: url($(arrowDownDisabled));
}
QComboBox { padding-right: 26px; }
QComboBox:focus { padding-right: 25px; }
QComboBox::drop-down {
    subcontrol-origin: border; subcontrol-position: center right; width: 26px; border: none;
}
QCheckBox, QRadioButton { spacing: 8px; }
QCheckBox::indicator, QRadioButton::indicator { width: 18px; height: 18px; }
QCheckBox::indicator:unchecked { image: url($(checkOff)); }
QCheckBox::indicator:checked { image: url($(checkOn)); }
QCheckBox::indicator:unchecked:disabled { image: url($(checkOffDisabled)); }
QCheckBox::indicator:checked:disabled { image: url($(checkOnDisabled)); }
QRadioButton::indicator:unchecked { image: url($(radioOff)); }
QRadioButton::indicator:checked { image: url($(radioOn)); }
QRadioButton::indicator:unchecked:disabled { image: url($(radioOffDisabled)); }
QRadioButton::indicator:checked:disabled { image: url($(radioOnDisabled)); }
QComboBox QAbstractItemView {
    color: $(onSurface); background: $(card); border: 1px solid $(outline);
    selection-color: $(onSurface); selection-background-color: $(hover); outline: none;
}

QProgressBar {
    border: none; border-radius: 2px; background: $(secondaryContainer); max-height: 6px;
    color: transparent;
}
QProgressBar::chunk { background: $(primary); border-radius: 2px; }

QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport, QScrollArea > QWidget > QWidget {
    background: transparent; border: none;
}
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0 2px 2px 2px; }
QScrollBar::handle { background: $(scrollHandle); border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 36px; }
QScrollBar::handle:horizontal { min-width: 36px; }
QScrollBar::handle:hover { background: $(scrollHandleHover); }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QLabel#notice {
    color: $(onNotice); background: $(notice); border-radius: 8px; padding: 10px 16px;
}
#banner-strip[overlay="true"] {
    background: $(inverseSurface); border: 1px solid $(inverseOutline); border-radius: 8px;
}
#banner-strip[overlay="true"] > QLabel { color: $(onInverseSurface); }
#banner-strip[overlay="true"] > QPushButton[kind="link"] { color: $(inversePrimary); }
#banner-strip[overlay="true"] > QPushButton[kind="link"]:focus { border-color: $(onInverseSurface); }
#resident-hint { background: $(surfaceContainerHighest); border-radius: 8px; }
QLabel[role="small"] { font-size: $(smallSize); }
QLabel[role="label-small"] { font-size: $(labelSmallSize); font-weight: 500; }
QLabel[tone="error"] { color: $(errorText); }
QLabel[tone="warn"] { color: $(warnText); }
QLabel[tone="good"] { color: $(goodText); }

/* Panel rules name the panel's own rows, so they never reach a dialog the panel opens. */
QFrame[panel="error"] { background: $(errorFill); border-radius: 12px; }
QFrame[panel="error"] > QLabel, QFrame[panel="error"] > ReadinessReasonRow > QLabel {
    color: $(onError);
}
QFrame[panel="error"] > ReadinessReasonRow > QPushButton {
    color: $(errorFill); background: $(onError); border-radius: 6px; padding: 2px 10px;
    min-width: 0; min-height: 28px;
}
QFrame[panel="notice"] { background: $(secondaryContainer); border-radius: 12px; }
QFrame[panel="notice"] > QLabel, QFrame[panel="notice"] > QToolButton {
    color: $(onSecondaryContainer);
}
QFrame[panel="quiet"] { background: $(surfaceContainerHighest); border-radius: 12px; }
QFrame[panel="quiet"] > QLabel { color: $(onSurface); }
#readiness-listening > QLabel { color: $(onSurfaceVariant); }

QDialog { background: $(card); }

/* A ring in the focus colour over the control's own edge, so the layout never moves. */
QPushButton:focus, QToolButton:focus { border-color: $(focus); }
QPushButton[kind="outlined"]:focus { border: 2px solid $(focus); min-height: 36px; padding: 0 18px; }
QPushButton[chip="true"]:focus { border: 2px solid $(focus); padding: 3px 9px; }
QPushButton[segment]:focus { border: 2px solid $(focus); min-height: 32px; padding: 0 15px; }
QPushButton[segment="middle"]:focus, QPushButton[segment="last"]:focus { padding-left: 14px; }
QFrame[panel="error"] > ReadinessReasonRow > QPushButton:focus { border-color: $(errorFocus); }
)";
} // namespace

// The keys are the placeholder names of the template, without the $( ) around them. Colours the
// template needs in a changed strength are derived here, so that suiteColors() holds just the base
// roles.
QHash<QString, QColor> suiteSheetColors(bool dark) {
    const SuiteColors c = suiteColors(dark);
    const auto [notice, onNotice] = noticeColors(dark);
    const Inverse inverse = inverseColors(dark);
    // Two kinds of hover and press colours are made. Filled buttons get an opaque mix, since their
    // own fill is replaced. Transparent controls get a translucent layer, since the same control
    // may stand on a card, a panel or the window.
    return {
        {"primary", c.primary},
        {"primaryText", c.primaryText},
        {"primaryFill", c.primaryFill},
        {"onPrimary", c.onPrimary},
        // Filled buttons darken under the pointer, so their text only gains contrast.
        {"primaryHover", mix(c.primaryFill, Qt::black, 0.08)},
        {"primaryPressed", mix(c.primaryFill, Qt::black, 0.14)},
        {"secondaryContainer", c.secondaryContainer},
        {"onSecondaryContainer", c.onSecondaryContainer},
        {"tonalHover", mix(c.secondaryContainer, c.onSecondaryContainer, 0.08)},
        {"tonalPressed", mix(c.secondaryContainer, c.onSecondaryContainer, 0.12)},
        {"hover", withAlpha(c.primary, 0.08)},
        {"pressed", withAlpha(c.primary, 0.14)},
        {"disabledContent", withAlpha(c.onSurface, 0.38)},
        {"disabledContainer", withAlpha(c.onSurface, 0.12)},
        {"onSurface", c.onSurface},
        {"onSurfaceVariant", c.onSurfaceVariant},
        {"errorText", c.errorText},
        {"errorFill", c.errorFill},
        {"onError", c.onError},
        {"goodText", c.goodText},
        {"warn", c.warn},
        {"warnText", c.warnText},
        {"warnContainer", c.warnContainer},
        {"focus", c.focus},
        {"errorFocus", c.errorFocus},
        {"window", c.window},
        {"card", c.card},
        {"outline", c.outline},
        {"fieldOutline", c.fieldOutline},
        {"tertiary", c.tertiary},
        {"surfaceContainerHighest", c.surfaceContainerHighest},
        {"scrollHandle", withAlpha(c.onSurface, 0.22)},
        {"scrollHandleHover", withAlpha(c.onSurface, 0.36)},
        {"notice", notice},
        {"onNotice", onNotice},
        {"inverseSurface", inverse.surface},
        {"onInverseSurface", inverse.onSurface},
        {"inversePrimary", inverse.primary},
        {"inverseOutline", withAlpha(inverse.onSurface, 0.24)},
    };
}

// The sizes depend on the application font at the time of the call, so a change of that font needs
// a new sheet. The font must have its size in points, because Qt reports -1 for one set in pixels.
QString suiteStyleSheet(bool dark) {
    // Type sizes relative to the body text, kept readable at the desktop's small body size.
    const double body = QApplication::font().pointSizeF();
    // With a 10 point body, 0.92 gives "9.2pt" and 0.86 gives "8.6pt". QString::number writes a
    // dot as the decimal sign whatever the user's language, and the sheet needs that.
    const auto points = [body](double share) {
        return QString::number(body * share, 'f', 1) + QStringLiteral("pt");
    };
    // These go in as they are, while the colours must first pass through css(). Image paths carry
    // the form in their name, so the sheet has to be built again when the form changes.
    const std::pair<const char*, QString> texts[] = {
        {"smallSize", points(0.92)},
        {"labelSmallSize", points(0.86)},
        {"arrowUp", sheetImage("arrow-up", dark)},
        {"arrowDown", sheetImage("arrow-down", dark)},
        {"arrowUpDisabled", sheetImage("arrow-up-disabled", dark)},
        {"arrowDownDisabled", sheetImage("arrow-down-disabled", dark)},
        {"checkOff", sheetImage("check-off", dark)},
        {"checkOn", sheetImage("check-on", dark)},
        {"checkOffDisabled", sheetImage("check-off-disabled", dark)},
        {"checkOnDisabled", sheetImage("check-on-disabled", dark)},
        {"radioOff", sheetImage("radio-off", dark)},
        {"radioOn", sheetImage("radio-on", dark)},
        {"radioOffDisabled", sheetImage("radio-off-disabled", dark)},
        {"radioOnDisabled", sheetImage("radio-on-disabled", dark)},
    };
    QString sheet = QString::fromUtf8(sheetTemplate);
    const QHash<QString, QColor> colours = suiteSheetColors(dark);
    // The closing bracket is part of the search text, so $(primary) does not match inside
    // $(primaryText). That lets the hash be walked in whatever order it has.
    for (auto colour = colours.begin(); colour != colours.end(); ++colour)
        sheet.replace(QStringLiteral("$(%1)").arg(colour.key()), css(colour.value()));
    for (const auto& [name, text] : texts)
        sheet.replace(QStringLiteral("$(%1)").arg(QLatin1String(name)), text);
    return sheet;
}

// The palette serves what the sheet does not style, and isDarkPalette() reads the form back from
// its Window colour. Window must therefore stay clearly dark or clearly light.
QPalette suitePalette(bool dark) {
    const SuiteColors c = suiteColors(dark);
    const auto [notice, onNotice] = noticeColors(dark);
    QPalette palette;
    // The bevel shades are mixed from the theme's own colours. In the light form Light goes 0.6 of
    // the way from surface to card, so its red is 243 + 12 * 0.6, about 250, and Midlight stops at
    // 0.3. Mid and Dark move from the window towards the text colour, so in the dark form they
    // come out lighter than the window.
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, c.window},
        {QPalette::WindowText, c.onSurface},
        {QPalette::Base, c.card},
        {QPalette::AlternateBase, c.surface},
        {QPalette::Text, c.onSurface},
        {QPalette::Button, c.surface},
        {QPalette::ButtonText, c.onSurface},
        {QPalette::BrightText, c.errorText},
        {QPalette::Highlight, c.primaryFill},
        {QPalette::HighlightedText, c.onPrimary},
        {QPalette::Link, c.primaryText},
        {QPalette::LinkVisited, c.primaryText},
        {QPalette::PlaceholderText, c.onSurfaceVariant},
        {QPalette::ToolTipBase, notice},
        {QPalette::ToolTipText, onNotice},
        {QPalette::Light, mix(c.surface, c.card, 0.6)},
        {QPalette::Midlight, mix(c.surface, c.card, 0.3)},
        {QPalette::Mid, mix(c.window, c.onSurface, 0.25)},
        {QPalette::Dark, mix(c.window, c.onSurface, 0.45)},
        {QPalette::Shadow, mix(c.window, Qt::black, 0.6)},
    };
    // Setting a role without naming a group sets it for the active, inactive and disabled groups
    // alike. The disabled colours below must come after this loop, or it would overwrite them.
    for (const auto& [role, colour] : roles)
        palette.setColor(role, colour);
    // The opaque counterpart of the sheet's "disabledContent", worked out against the window. In
    // the light form the red is 252 - 210 * 0.38, about 172.
    const QColor faded = mix(c.window, c.onSurface, 0.38);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faded);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, faded);
    return palette;
}

namespace {
// The palette the desktop gave the application, before the theme replaced it.
const QPalette& startingPalette() {
    // Copied once, on the first call, and unchanged afterwards. What it holds depends on that call
    // coming before setPalette().
    static const QPalette palette = QGuiApplication::palette();
    return palette;
}

} // namespace

// May be called again to switch between the forms. The style is settled first, then the palette
// and the sheet are both made from the same `dark`, so they cannot disagree.
void applySuiteTheme(QApplication& application, bool dark) {
    // Called for its effect: it stores the desktop's palette before the theme replaces it. Without
    // this, prefersDark() could later read the theme's own colours and take them for the desktop's
    // wish.
    startingPalette();
    // Fusion draws from the palette on every platform, where native styles may ignore parts of it.
    // The application takes ownership of the new style.
    if (application.style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(suitePalette(dark));
    application.setStyleSheet(suiteStyleSheet(dark));
}

bool isDarkPalette(const QPalette& palette) {
    // The theme's windows lie far from the limit: 0xFCF9F7 has a lightness of about 0.98 and
    // 0x14100F about 0.07. Exactly 0.5 counts as light.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

// An explicit choice wins over the desktop. In system mode the desktop's stated preference is used
// if there is one, and otherwise the lightness of its window colour decides.
bool prefersDark(ThemeMode mode, std::optional<bool> desktopDark) {
    switch (mode) {
    case ThemeMode::light:
        return false;
    case ThemeMode::dark:
        return true;
    case ThemeMode::system:
        break;
    }
    // Reads the stored palette and not the current one, so a theme applied earlier does not
    // influence the answer. The argument of value_or() is worked out even when it is not needed,
    // so in system mode this call can also be the one that stores the palette.
    return desktopDark.value_or(isDarkPalette(startingPalette()));
}

QFont suiteWordmarkFont(double size) {
    QFont font;
    // A size in pixels keeps the wordmark in proportion to the mark whatever the desktop's text
    // size. Qt wants a whole number here, so 17.6 becomes 18; the result must be above zero.
    font.setPixelSize(qRound(size));
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return font;
}

QLabel* suiteWordmark(double size, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("Tessil"), parent);
    // The sheet's QLabel[wordmark="true"] rule colours the label by this property. It is set
    // before the label is first shown, because Qt does not restyle a widget when a property
    // changes later.
    label->setProperty("wordmark", true);
    label->setFont(suiteWordmarkFont(size));
    return label;
}

namespace {
// One cubic Bézier piece: it starts at p0, ends at p1, and is pulled towards c1 and c2 without, in
// general, touching them.
struct Cubic {
    QPointF p0, c1, c2, p1;

    QPointF at(double t) const {
        const double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
    }
    // The derivative at t, which points along the direction of travel and is not of unit length.
    // At t = 0 it is 3 * (c1 - p0), so a control point that coincides with its end would give zero
    // there and leave the curve without a direction.
    QPointF slope(double t) const {
        const double u = 1 - t;
        return 3 * u * u * (c1 - p0) + 6 * u * t * (c2 - c1) + 3 * t * t * (p1 - c2);
    }
    // The same piece seen in a mirror at x = 0.5, run the other way.
    Cubic mirrored() const {
        // A point at x = 0.22 lands at 0.78 with the same y. Swapping the order of the four points
        // as well makes the mirrored piece start where the original ended.
        const auto flip = [](QPointF p) { return QPointF(1 - p.x(), p.y()); };
        return {flip(p1), flip(c2), flip(c1), flip(p0)};
    }
};

using Spine = QVector<Cubic>;

// The band reaches halfWidth to both sides of its centre line. Keeping the line that far inside
// puts the band's outer edge exactly at mark::top above and at 1 - mark::top below.
constexpr double crest = mark::top + mark::halfWidth;      // centre line at the peaks
constexpr double ground = 1 - mark::top - mark::halfWidth; // centre line on the bottom edge
// Measured in the unit square: the arch is 0.076 wide, or 7.6 pixels in a mark of 100.
constexpr double archHalfWidth = 0.038;

// Left half and its mirror image, run on from the valley bottom.
Spine symmetric(const Spine& left) {
    // Pieces A, B, C become A, B, C, C', B', A'. The loop walks `left` and appends to the copy, so
    // the list being read does not change. The left half must end at x = 0.5, or there would be a
    // gap between the halves.
    Spine whole = left;
    for (auto piece = left.rbegin(); piece != left.rend(); ++piece)
        whole.append(piece->mirrored());
    return whole;
}

// The wave's centre line: up from the bottom edge at the left, over a peak, down into the
// valley and the same again mirrored.
Spine waveSpine() {
    const QPointF foot(mark::halfWidth, 1 - mark::top); // the outer edge runs along x = 0
    const QPointF peak(0.22, crest);
    const QPointF leg(0.38, 0.72);
    const QPointF valley(0.5, ground);
    // Control arms long enough that the inner edge stays round at the peak and in the valley.
    const Cubic rise{foot, QPointF(mark::halfWidth, 0.46), peak - QPointF(0.15, 0), peak};
    // Its first control point lies level with the peak, as the last one of `rise` does on the
    // other side, so the line passes over the top without a corner. It reaches the leg straight
    // down, which is the direction in which `dip` leaves.
    const Cubic fall{peak, peak + QPointF(0.15, 0), QPointF(leg.x(), crest + 0.3), leg};
    // Arms of 0.55 of the distance come close to a quarter of an ellipse. The level one is 0.55 *
    // 0.12 = 0.066 long, so its control point is at x = 0.434. Arriving level in the valley is
    // what makes the mirrored half join on smoothly.
    const Cubic dip{leg, leg + QPointF(0, 0.55 * (ground - leg.y())),
                    valley - QPointF(0.55 * (valley.x() - leg.x()), 0), valley};
    return symmetric({rise, fall, dip});
}

// The arch's centre line; its feet stand behind the wave's inner legs.
Spine archSpine() {
    const QPointF foot(0.385, 0.4);
    const QPointF top(0.5, mark::top + archHalfWidth);
    // The line leaves the foot straight up and reaches the top level, from a control point at x =
    // 0.425, so the two halves meet there without a corner. `top` is lowered by the arch's own
    // half width to bring its outer edge to mark::top.
    return symmetric({{foot, foot - QPointF(0, 0.17), top - QPointF(0.075, 0), top}});
}

// The outline of a spine widened to a band; curves are flattened at a fine scale because
// Qt's flattening tolerance is absolute.
QPainterPath bandAround(const Spine& spine, double halfWidth) {
    // Stroked at unit size, a curve would be smaller than Qt's tolerance and come out as a few
    // straight lines. At 1000 times the size the same tolerance is negligible. The spine must hold
    // at least one piece.
    constexpr double fine = 1000;
    QPainterPath line(spine.front().p0 * fine);
    for (const Cubic& piece : spine)
        line.cubicTo(piece.c1 * fine, piece.c2 * fine, piece.p1 * fine);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * halfWidth * fine);
    // Flat caps end the band exactly at the spine's ends; square or round ones would let the
    // wave's feet stick out below the bottom edge.
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // simplified() merges the parts of the stroke that overlap into one outline, and the transform
    // then brings it back to the unit square.
    return QTransform::fromScale(1 / fine, 1 / fine).map(stroker.createStroke(line).simplified());
}

// Points along a spine by distance from its start.
class SpineWalk {
public:
    // A Bézier's t does not advance evenly with distance, so the constructor measures the curve by
    // summing short chords and notes the length reached at each step. The pieces are copied, so a
    // temporary spine may be passed in.
    explicit SpineWalk(const Spine& pieces) : pieces_(pieces) {
        double length = 0;
        for (int p = 0; p < pieces_.size(); ++p) {
            // Starting at the piece's own first point makes its first step add nothing. The end of
            // one piece and the start of the next thus share the same length in the table.
            QPointF last = pieces_[p].p0;
            for (int i = 0; i <= steps; ++i) {
                const double t = double(i) / steps;
                const QPointF next = pieces_[p].at(t);
                length += QLineF(last, next).length();
                last = next;
                table_.append({p, t, length});
            }
        }
    }

    // The last entry holds the running total. It exists only if the spine has at least one piece.
    double length() const { return table_.back().length; }

    // The point at a distance and the unit normal there, always on the same side of travel.
    std::pair<QPointF, QPointF> at(double distance) const {
        // Finds the first step at or beyond the distance. The binary search is valid because the
        // lengths never decrease.
        auto after = std::lower_bound(table_.begin(), table_.end(), distance,
                                      [](const Step& step, double d) { return step.length < d; });
        // Rounding can put the distance a hair beyond the total; the last step then stands in for
        // the missing one.
        if (after == table_.end())
            after = table_.end() - 1;
        auto before = after == table_.begin() ? after : after - 1;
        // At a join, t falls from 1 to 0, so a value between two steps of different pieces would
        // mean nothing. Making both the same gives a span of 0, and the step is taken as it is.
        if (before->piece != after->piece)
            before = after;
        const double span = after->length - before->length;
        // Between lengths 0.200 and 0.204, a distance of 0.203 gives f = 0.75, and t lies three
        // quarters of the way between the two steps. A span of 0 also occurs at the very start,
        // where there is no step before; the test avoids dividing by it.
        const double f = span > 0 ? (distance - before->length) / span : 0;
        const double t = before->t + (after->t - before->t) * f;
        const Cubic& piece = pieces_[after->piece];
        const QPointF slope = piece.slope(t);
        const double norm = std::hypot(slope.x(), slope.y());
        // The slope turned by a quarter. With y pointing down, travel upwards gives a normal to
        // the left and travel to the right gives one that points up.
        return {piece.at(t), QPointF(slope.y(), -slope.x()) / norm};
    }

private:
    // Chords per piece, so each piece adds 513 entries. More of them bring the measured length
    // closer to the true one.
    static constexpr int steps = 512;
    struct Step {
        int piece;
        double t;
        double length;
    };
    Spine pieces_;
    QVector<Step> table_;
};

// Cuts the wave into cross lines from the left foot to the right one, 510 in all. Each carries
// `s`, which runs from 0 through mark::valleyS at the bottom of the valley to 1.
QVector<mark::Rung> makeRungs() {
    const SpineWalk walk(waveSpine());
    // The spine is its own mirror image, so half its length is the bottom of the valley.
    const double half = walk.length() / 2;
    // Even steps along each half; the left half's last rung is the bottom of the valley.
    constexpr int perSide = 255;
    QVector<mark::Rung> rungs;
    const auto add = [&](double distance, double s) {
        const auto [point, normal] = walk.at(distance);
        // Moves the point up by mark::top, so that y counts from the top edge of the wave and not
        // from that of the square.
        const QPointF centre = point - QPointF(0, mark::top);
        // The first end is on the side the normal points to: the outer side along the left leg and
        // the upper side at the peaks and in the valley. The second end lies opposite.
        rungs.append({s, centre + normal * mark::halfWidth, centre - normal * mark::halfWidth});
    };
    // Dividing by perSide - 1 includes both ends: i = 0 is the foot with s = 0, and i = 254 is
    // exactly the valley with s = mark::valleyS.
    for (int i = 0; i < perSide; ++i) {
        const double f = double(i) / (perSide - 1);
        add(half * f, mark::valleyS * f);
    }
    // Starts at 1 because the valley is already in the list. The last step, i = 255, has f = 1 and
    // so lands on the right foot with s = 1.
    for (int i = 1; i <= perSide; ++i) {
        const double f = double(i) / perSide;
        add(half * (1 + f), mark::valleyS + (1 - mark::valleyS) * f);
    }
    return rungs;
}
} // namespace

double mark::Rung::halfLength() const {
    return QLineF(a, b).length() / 2;
}

// Built on the first call and kept until the program ends, so the reference can be held and
// repeated painting costs no new outline.
const QPainterPath& mark::wave() {
    static const QPainterPath path = bandAround(waveSpine(), halfWidth);
    return path;
}

const QPainterPath& mark::arch() {
    static const QPainterPath path = bandAround(archSpine(), archHalfWidth);
    return path;
}

// Unlike the two paths, this is worked out anew at each call, including the length table, so a
// caller that needs it often should keep the result.
QVector<mark::Rung> mark::rungs() {
    return makeRungs();
}

// The paths lie in the unit square, so moving to the corner of `rect` and scaling by its sides
// fits them in. A `rect` that is not square stretches the mark. The painter's state is put back at
// the end.
void paintMark(QPainter& painter, const QRectF& rect, const QColor& wave, const QColor& arch) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width(), rect.height());
    // The arch goes first, so that the wave covers its feet where the two overlap.
    painter.fillPath(mark::arch(), arch);
    painter.fillPath(mark::wave(), wave);
    painter.restore();
}

// A paintEvent() takes its colours from here and not from tones() directly, since this also
// records what is on screen for changeEvent() to compare with.
TwoToneView::Tones TwoToneView::paintedTones() {
    painted_ = tones();
    return painted_;
}

void TwoToneView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // A palette change often leaves these two colours as they were, and then nothing needs
        // drawing. QWidget's own handler would ask for a repaint regardless, so it is not called
        // for this event.
        if (tones() != painted_)
            update();
        return;
    }
    QWidget::changeEvent(event);
}

SuiteMarkIcon::SuiteMarkIcon(int size, QWidget* parent) : TwoToneView(parent) {
    // A fixed square keeps the mark in proportion, since paintMark() fills the whole of the
    // widget.
    setFixedSize(size, size);
}

TwoToneView::Tones SuiteMarkIcon::tones() const {
    // The form is read from the palette, which applySuiteTheme() sets. A theme change therefore
    // arrives here as a palette change, and the base class decides whether to repaint.
    const SuiteColors c = suiteColors(isDarkPalette(palette()));
    return {c.primary, withAlpha(c.onSurface, 0.25)};
}

void SuiteMarkIcon::paintEvent(QPaintEvent*) {
    // The order of the pair matters: the wave's colour is first and the arch's second, as tones()
    // returns them.
    const auto [wave, arch] = paintedTones();
    QPainter painter(this);
    paintMark(painter, rect(), wave, arch);
}

QIcon suiteAppIcon() {
    // Drawn ahead at each size. Naming the format lets Qt's own PNG reader take them; an
    // unnamed one makes Qt load every image-format plug-in to ask which can read them.
    QIcon icon;
    // Each size is its own picture, such as ":/icons/app-16.png", so that small icons need not be
    // shrunk from a large one. A picture that cannot be read gives a null pixmap, which QIcon
    // ignores. Pixmaps need the application object to exist first.
    for (int size : {16, 32, 64, 128, 256}) {
        QImageReader reader(QStringLiteral(":/icons/app-%1.png").arg(size), "png");
        // With detection on, the reader could still try other formats; turning it off holds it to
        // the one named.
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}
