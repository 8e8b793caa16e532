#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// `bytes` bytes from the system's secure generator, as lower-case hexadecimal.
inline QByteArray randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& byte : raw)
        byte = char(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}
