#pragma once

#include <QWidget>
#include <optional>
#include <qrcodegen/qrcodegen.hpp>

// A text as a QR code: black modules on a white rounded square, white in the dark theme too so
// that a phone reads it. The code is worked out once per text.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(const QString& text, bool compact, QWidget* parent = nullptr);
    // A square `side` points wide with a white margin of `margin` around the modules.
    QrCodeView(const QString& text, int side, int margin, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    // The white margin around the modules, which is also the code's quiet zone.
    int margin_;
    // None for an empty text and for one too long for any QR code.
    std::optional<qrcodegen::QrCode> code_;
};
