/*
 * Turns text into a QR code and paints it on a white rounded square of fixed size. The code is
 * worked out when the text is set, not on each paint, so text_, code_ and the accessible
 * description have to change together. Text that is empty or too long leaves no code, and the
 * square is then painted blank.
 */
#include "views/qr_code.h"

#include <QPainter>
#include <cmath>
#include <vector>

namespace {
std::optional<qrcodegen::QrCode> encoded(const QString& text) {
    // An empty segment would still encode, into a code that scans as nothing.
    if (text.isEmpty())
        return std::nullopt;
    // Byte mode over the UTF-8 holds exactly the text's bytes, whatever they are.
    const QByteArray utf8 = text.toUtf8();
    const std::vector<qrcodegen::QrSegment> segments{
        qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(utf8.begin(), utf8.end()))};
    try {
        return qrcodegen::QrCode::encodeSegments(segments, qrcodegen::QrCode::Ecc::MEDIUM);
    } catch (const qrcodegen::data_too_long&) {
        return std::nullopt; // the text stays readable beside the blank square
    }
}
} // namespace

// Only picks the size and names the widget; the other constructor does the encoding.
QrCodeView::QrCodeView(const QString& text, bool compact, QWidget* parent)
    : QrCodeView(text, compact ? 160 : 200, 12, parent) {
    setObjectName("connector-qr");
    setAccessibleName(QStringLiteral("QR code for your connector link"));
}

QrCodeView::QrCodeView(const QString& text, int side, int margin, QWidget* parent)
    : QWidget(parent), text_(text), margin_(margin), code_(encoded(text)) {
    setFixedSize(side, side);
    setAccessibleDescription(text); // the link, for whoever cannot scan
}

void QrCodeView::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    code_ = encoded(text);
    setAccessibleDescription(text);
    update();
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect(), 12, 12);
    if (!code_)
        return;
    // In device pixels, each module a whole number of them, so that no edge is blurred.
    const qreal ratio = devicePixelRatioF();
    const int modules = code_->getSize();
    const int room = int(std::floor((width() - 2 * margin_) * ratio));
    // The whole-number division rounds down so the code stays inside the margins. At side 160,
    // margin 12 and ratio 1, room is 136; a code of 29 modules gets 136 / 29 = 4 pixels each, 116
    // in all, and starts at (160 - 116) / 2 = 22. With fewer pixels than modules, the size becomes
    // a fraction below 1 so the code still fits.
    const qreal module = room >= modules ? qreal(room / modules) : qreal(room) / modules;
    const QPointF origin((width() * ratio - module * modules) / 2,
                         (height() * ratio - module * modules) / 2);
    // An odd remainder puts the origin on half a pixel, which would undo the sharp edges: 18.5
    // becomes 19.
    const QPointF snapped(std::round(origin.x()), std::round(origin.y()));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Undoes the screen's scaling, so that one painter unit is one device pixel from here on.
    painter.scale(1 / ratio, 1 / ratio);
    painter.setBrush(Qt::black);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code_->getModule(x, y))
                painter.drawRect(
                    QRectF(snapped.x() + x * module, snapped.y() + y * module, module, module));
}
