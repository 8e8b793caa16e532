#include "theme/suite_theme.h"

#include "theme/suite_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPathStroker>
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

QFont suiteWordmarkFont(double size) {
    QFont font;
    font.setPixelSize(qRound(size));
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return font;
}

QLabel* suiteWordmark(double size, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("Tessil"), parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("wordmark", true);
    label->setFont(suiteWordmarkFont(size));
    return label;
}

namespace {
struct Cubic {
    QPointF p0, c1, c2, p1;

    QPointF at(double t) const {
        const double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
    }
    QPointF slope(double t) const {
        const double u = 1 - t;
        return 3 * u * u * (c1 - p0) + 6 * u * t * (c2 - c1) + 3 * t * t * (p1 - c2);
    }
    // The same piece seen in a mirror at x = 0.5, run the other way.
    Cubic mirrored() const {
        const auto flip = [](QPointF p) { return QPointF(1 - p.x(), p.y()); };
        return {flip(p1), flip(c2), flip(c1), flip(p0)};
    }
};

using Spine = QVector<Cubic>;

constexpr double crest = mark::top + mark::halfWidth;      // centre line at the peaks
constexpr double ground = 1 - mark::top - mark::halfWidth; // centre line on the bottom edge
constexpr double archHalfWidth = 0.038;

// Left half and its mirror image, run on from the valley bottom.
Spine symmetric(const Spine& left) {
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
    const Cubic fall{peak, peak + QPointF(0.15, 0), QPointF(leg.x(), crest + 0.3), leg};
    const Cubic dip{leg, leg + QPointF(0, 0.55 * (ground - leg.y())),
                    valley - QPointF(0.55 * (valley.x() - leg.x()), 0), valley};
    return symmetric({rise, fall, dip});
}

// The arch's centre line; its feet stand behind the wave's inner legs.
Spine archSpine() {
    const QPointF foot(0.385, 0.4);
    const QPointF top(0.5, mark::top + archHalfWidth);
    return symmetric({{foot, foot - QPointF(0, 0.17), top - QPointF(0.075, 0), top}});
}

// The outline of a spine widened to a band; curves are flattened at a fine scale because
// Qt's flattening tolerance is absolute.
QPainterPath bandAround(const Spine& spine, double halfWidth) {
    constexpr double fine = 1000;
    QPainterPath line(spine.front().p0 * fine);
    for (const Cubic& piece : spine)
        line.cubicTo(piece.c1 * fine, piece.c2 * fine, piece.p1 * fine);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * halfWidth * fine);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return QTransform::fromScale(1 / fine, 1 / fine).map(stroker.createStroke(line).simplified());
}

// Points along a spine by distance from its start.
class SpineWalk {
public:
    explicit SpineWalk(const Spine& pieces) : pieces_(pieces) {
        double length = 0;
        for (int p = 0; p < pieces_.size(); ++p) {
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

    double length() const { return table_.back().length; }

    // The point at a distance and the unit normal there, always on the same side of travel.
    std::pair<QPointF, QPointF> at(double distance) const {
        auto after = std::lower_bound(table_.begin(), table_.end(), distance,
                                      [](const Step& step, double d) { return step.length < d; });
        if (after == table_.end())
            after = table_.end() - 1;
        auto before = after == table_.begin() ? after : after - 1;
        if (before->piece != after->piece)
            before = after;
        const double span = after->length - before->length;
        const double f = span > 0 ? (distance - before->length) / span : 0;
        const double t = before->t + (after->t - before->t) * f;
        const Cubic& piece = pieces_[after->piece];
        const QPointF slope = piece.slope(t);
        const double norm = std::hypot(slope.x(), slope.y());
        return {piece.at(t), QPointF(slope.y(), -slope.x()) / norm};
    }

private:
    static constexpr int steps = 512;
    struct Step {
        int piece;
        double t;
        double length;
    };
    Spine pieces_;
    QVector<Step> table_;
};

QVector<mark::Rung> makeRungs() {
    const SpineWalk walk(waveSpine());
    const double half = walk.length() / 2;
    // Even steps along each half; the left half's last rung is the bottom of the valley.
    constexpr int perSide = 255;
    QVector<mark::Rung> rungs;
    const auto add = [&](double distance, double s) {
        const auto [point, normal] = walk.at(distance);
        const QPointF centre = point - QPointF(0, mark::top);
        rungs.append({s, centre + normal * mark::halfWidth, centre - normal * mark::halfWidth});
    };
    for (int i = 0; i < perSide; ++i) {
        const double f = double(i) / (perSide - 1);
        add(half * f, mark::valleyS * f);
    }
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

QPainterPath mark::wave() {
    return bandAround(waveSpine(), halfWidth);
}

QPainterPath mark::arch() {
    return bandAround(archSpine(), archHalfWidth);
}

QVector<mark::Rung> mark::rungs() {
    return makeRungs();
}

void paintMark(QPainter& painter, const QRectF& rect, const QColor& wave, const QColor& arch) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width(), rect.height());
    painter.fillPath(mark::arch(), arch);
    painter.fillPath(mark::wave(), wave);
    painter.restore();
}

TwoToneView::Tones TwoToneView::paintedTones() {
    painted_ = tones();
    return painted_;
}

void TwoToneView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        if (tones() != painted_)
            update();
        return;
    }
    QWidget::changeEvent(event);
}

SuiteMarkIcon::SuiteMarkIcon(int size, QWidget* parent) : TwoToneView(parent) {
    setFixedSize(size, size);
}

TwoToneView::Tones SuiteMarkIcon::tones() const {
    const SuiteColors c = suiteColors(isDarkPalette(palette()));
    return {c.primary, withAlpha(c.onSurface, 0.25)};
}

void SuiteMarkIcon::paintEvent(QPaintEvent*) {
    const Tones tones = paintedTones();
    const qreal ratio = devicePixelRatioF();
    if (drawn_.isNull() || drawnTones_ != tones || drawn_.devicePixelRatio() != ratio) {
        // Drawn on an image of its own that goes afterwards: a painted image keeps its paint
        // engine, whose buffers are many times the picture's size.
        QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paintMark(painter, QRectF(QPointF(), QSizeF(size())), tones.first, tones.second);
        }
        drawn_ = QPixmap::fromImage(image.copy());
        drawnTones_ = tones;
    }
    QPainter(this).drawPixmap(0, 0, drawn_);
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
