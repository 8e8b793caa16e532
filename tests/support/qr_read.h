#pragma once

#include <QImage>
#include <QStringList>
#include <zbar.h>

// Links the test to zbar (PkgConfig::ZBAR).
// What a decoder that knows nothing of how the code was drawn reads in the image.
inline QStringList decoded(const QImage& image) {
    using namespace zbar; // its C interface, as the C++ header declares it
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* frame = zbar_image_create();
    zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(frame, grey.width(), grey.height());
    zbar_image_set_data(frame, pixels.constData(), pixels.size(), nullptr);
    zbar_scan_image(scanner, frame);
    QStringList found;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(frame); symbol;
         symbol = zbar_symbol_next(symbol))
        found << QString::fromUtf8(zbar_symbol_get_data(symbol),
                                   int(zbar_symbol_get_data_length(symbol)));
    zbar_image_destroy(frame);
    zbar_image_scanner_destroy(scanner);
    return found;
}
