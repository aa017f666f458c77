#include "LargePictures.h"

#include <QtEndian>

namespace tandril::test {

QByteArray emptyBmp(QSize size) {
    constexpr quint32 headers = 14 + 40;
    constexpr quint32 palette = 256 * 4;
    const QByteArray pixels("\x00\x01", 2);
    QByteArray bytes;
    auto put16 = [&bytes](quint16 value) {
        const quint16 little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&little), 2);
    };
    auto put32 = [&bytes](quint32 value) {
        const quint32 little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&little), 4);
    };
    bytes.append("BM");
    put32(headers + palette + quint32(pixels.size()));
    put32(0);
    put32(headers + palette);
    put32(40);
    put32(quint32(size.width()));
    put32(quint32(size.height()));
    put16(1);
    put16(8);
    put32(1); // run-length encoded, eight bits a pixel
    put32(quint32(pixels.size()));
    put32(2835);
    put32(2835);
    put32(256);
    put32(0);
    bytes.append(QByteArray(palette, '\0'));
    bytes.append(pixels);
    return bytes;
}

} // namespace tandril::test
