#include "views/ticking_label.h"

#include "views/common.h"

#include <QFontMetricsF>
#include <QHideEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace {
// Splits a text into digits, each a run of its own, and the runs of other characters between.
QStringList runsOf(const QString& text) {
    QStringList runs;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i + 1;
        if (!text[i].isDigit())
            while (end < text.size() && !text[end].isDigit())
                ++end;
        runs << text.mid(i, end - i);
        i = end;
    }
    return runs;
}

int widestDigit(const QFont& font) {
    const QFontMetrics metrics(font);
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    return digit;
}

// Room each side of a run's image for glyphs that reach past their advance.
constexpr int overhang = 2;
} // namespace

TickingLabel::TickingLabel(QWidget* parent) : QLabel(parent) {
    plainText(this);
}

void TickingLabel::reserveFor(const QString& widest) {
    const QFontMetrics metrics(font());
    const int digit = widestDigit(font());
    int width = 0;
    for (const QString& run : runsOf(widest))
        width += run[0].isDigit() ? digit : metrics.horizontalAdvance(run);
    const QMargins margins = contentsMargins();
    const QSize size(width + margins.left() + margins.right() + 2,
                     metrics.height() + margins.top() + margins.bottom());
    if (minimumSize() != size || maximumSize() != size)
        setFixedSize(size);
}

const TickingLabel::Run& TickingLabel::_run(const QString& run) {
    // A countdown's runs are few; a label given ever new words starts its store again.
    if (runs_.size() >= 64)
        runs_.clear();
    auto found = runs_.find(run);
    if (found == runs_.end()) {
        const QFontMetricsF metrics(look_.font);
        const qreal advance = metrics.horizontalAdvance(run);
        const QSizeF size(std::ceil(advance) + 2 * overhang, std::ceil(metrics.height()));
        // On a known fill the run is drawn opaque, so its glyphs take the same antialiasing as
        // any other label's, and a tick copies it without blending.
        const bool opaque = look_.fill.isValid();
        QImage image((size * look_.ratio).toSize(),
                     opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(look_.ratio);
        image.fill(opaque ? look_.fill : QColor(Qt::transparent));
        QPainter painter(&image);
        painter.setFont(look_.font);
        painter.setPen(look_.colour);
        painter.drawText(QPointF(overhang, metrics.ascent()), run);
        painter.end();
        found = runs_.insert(run, Run{image, advance});
    }
    return *found;
}

void TickingLabel::paintEvent(QPaintEvent* event) {
    Look look{
        font(),
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()),
        fill(), devicePixelRatioF()};
    if (!(look == look_)) {
        runs_.clear();
        look.digit = widestDigit(look.font);
        look_ = look;
    }
    const int digit = look_.digit;
    const QStringList runs = runsOf(text());
    qreal width = 0;
    for (const QString& run : runs)
        width += run[0].isDigit() ? digit : _run(run).advance;
    const QRect room = contentsRect();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal x = room.left();
    if (align & Qt::AlignRight)
        x = room.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        x = room.left() + (room.width() - width) / 2;
    const qreal y =
        std::round(room.top() + (room.height() - QFontMetricsF(look_.font).height()) / 2);
    QPainter painter(this);
    if (look_.fill.isValid())
        painter.fillRect(event->rect(), look_.fill);
    for (const QString& run : runs) {
        const Run& drawn = _run(run);
        const bool isDigit = run[0].isDigit();
        const qreal inset = isDigit ? (digit - drawn.advance) / 2 : 0;
        const QPointF at(std::round(x + inset), y);
        if (look_.fill.isValid()) {
            // Only the run's own advance: an opaque margin would cover its neighbour's ink.
            const qreal ratio = look_.ratio;
            const QSizeF span(std::ceil(drawn.advance), drawn.image.height() / ratio);
            painter.drawImage(QRectF(at, span), drawn.image,
                              QRectF(QPointF(overhang * ratio, 0), span * ratio));
        } else {
            painter.drawImage(at - QPointF(overhang, 0), drawn.image);
        }
        x += isDigit ? digit : drawn.advance;
    }
}

// Out of sight, the drawn runs are not worth their memory.
void TickingLabel::hideEvent(QHideEvent* event) {
    runs_.clear();
    look_ = Look();
    QLabel::hideEvent(event);
}
