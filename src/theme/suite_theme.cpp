#include "theme/suite_theme.h"

#include "theme/suite_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <iterator>
#include <optional>

SuiteColors suiteColors(bool dark) {
    // The roles the theme fixes; the others come from the scheme generated from the seed.
    const QColor seed(0xB66666);
    QColor outline = seed;
    outline.setAlphaF(dark ? 0.22 : 0.14);
    // The error panel is the same in both forms, and so is the dark ring on its white buttons.
    const QColor errorFill(0xD23232);
    const QColor onError(Qt::white);
    const QColor errorFocus(0x2A1F1F);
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

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

namespace {

// A state layer: `over` laid on `base` at the given strength, kept opaque.
QColor mix(const QColor& base, const QColor& over, double amount) {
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
    return dark ? Inverse{QColor(0xF3EEEA), QColor(0x2A1F1F), QColor(0x984848)}
                : Inverse{QColor(0x382E2E), QColor(0xFFEDEC), QColor(0xFFB4AB)};
}

} // namespace

QHash<QString, QColor> suiteStyleColors(bool dark) {
    const SuiteColors c = suiteColors(dark);
    const auto [notice, onNotice] = noticeColors(dark);
    const Inverse inverse = inverseColors(dark);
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

QPalette suitePalette(bool dark) {
    const SuiteColors c = suiteColors(dark);
    const auto [notice, onNotice] = noticeColors(dark);
    QPalette palette;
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
    for (const auto& [role, colour] : roles)
        palette.setColor(role, colour);
    const QColor faded = mix(c.window, c.onSurface, 0.38);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faded);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, faded);
    return palette;
}

namespace {
// The palette the desktop gave the application, before the theme replaced it.
const QPalette& startingPalette() {
    static const QPalette palette = QGuiApplication::palette();
    return palette;
}

} // namespace

void applySuiteTheme(QApplication& application, bool dark) {
    startingPalette();
    // A new style polishes every widget afresh in the new form.
    application.setStyle(new SuiteStyle(dark));
    application.setPalette(suitePalette(dark));
    // The palette reaches widgets by posted events; a switch shows at once, as it is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

bool prefersDark(ThemeMode mode, std::optional<bool> desktopDark) {
    switch (mode) {
    case ThemeMode::light:
        return false;
    case ThemeMode::dark:
        return true;
    case ThemeMode::system:
        break;
    }
    return desktopDark.value_or(isDarkPalette(startingPalette()));
}

QPixmap shippedPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

namespace {
// An icon drawn ahead at each size and read from its file whenever one is asked for: the window
// system and the tray keep their own copies, so the program need not hold every size for as
// long as it runs.
class ShippedIcon : public QIconEngine {
public:
    ShippedIcon(QString pattern, QList<int> sides)
        : pattern_(std::move(pattern)), sides_(std::move(sides)) {}
    QIconEngine* clone() const override { return new ShippedIcon(pattern_, sides_); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : sides_)
            sizes << QSize(side, side);
        return sizes;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        // The smallest drawn size that covers the request, scaled down to it; never larger than
        // the largest drawn size, as QIcon promises.
        const int wanted = std::max(size.width(), size.height());
        const auto covering = std::find_if(sides_.begin(), sides_.end(),
                                           [wanted](int side) { return side >= wanted; });
        const int side = covering == sides_.end() ? sides_.last() : *covering;
        const QPixmap drawn = shippedPng(pattern_.arg(side));
        return side <= wanted ? drawn
                              : drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap drawn = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

private:
    QString pattern_;  // the file, with %1 for the side
    QList<int> sides_; // rising
};
} // namespace

QIcon shippedIcon(const QString& pattern, const QList<int>& sides) {
    return QIcon(new ShippedIcon(pattern, sides));
}

QIcon suiteAppIcon() {
    return shippedIcon(QStringLiteral(":/icons/app-%1.png"), {16, 32, 64, 128});
}
