/*
 * Builds picture files in memory for decoding tests. The BMP is written field by field, since it
 * has to claim a size without holding the pixels; the JPEG is encoded by Qt and then gets an Exif
 * segment spliced in.
 */
#include "LargePictures.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace tandril::test {

QByteArray emptyBmp(QSize size) {
    constexpr quint32 headers = 14 + 40;
    constexpr quint32 palette = 256 * 4;
    // The run-length escape for the end of the bitmap. The length is given because the first byte
    // is zero and would otherwise end the literal.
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
    // The whole file's size: 54 + 1024 + 2 = 1080 bytes. The pixel data starts at 1078, the offset
    // written two fields further on.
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

QByteArray turnedJpeg(QSize stored) {
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // An Exif segment of one little-endian field, orientation (0x0112) 6: turned a quarter clockwise.
    const QByteArray exif = QByteArray("Exif\0\0II*\0\x08\0\0\0\x01\0", 16) +
                            QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 16);
    QByteArray segment("\xFF\xE1", 2);
    // The length is big-endian and counts its own two bytes but not the marker: 32 + 2 = 34,
    // written as 0x00 0x22.
    segment.append(char((exif.size() + 2) >> 8));
    segment.append(char((exif.size() + 2) & 0xFF));
    segment.append(exif);
    // Right after the start-of-image marker, where a camera writes it.
    bytes.insert(2, segment);
    return bytes;
}

} // namespace tandril::test
