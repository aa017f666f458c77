#include "state/Pictures.h"

#include "model/SvgReferences.h"

#include <QBuffer>
#include <QImageReader>

#include <zlib.h>

namespace tandril {

namespace {

// Far beyond any icon or drawing, and a bound on what a compressed document may grow to.
constexpr qsizetype documentLimit = 64 * 1024 * 1024;
// Pictures inside pictures, as deep as a real drawing goes.
constexpr int nestingLimit = 4;

bool isSvg(const QByteArray& format) {
    return format == "svg" || format == "svgz";
}

// Every gzip member of the bytes, as Qt's SVG reader inflates them; no value for anything that is not
// gzip through to its last byte, or that would grow past the limit.
std::optional<QByteArray> gunzip(const QByteArray& compressed) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    QByteArray inflated;
    char chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        inflated.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
        if (inflated.size() > documentLimit)
            result = Z_MEM_ERROR;
        else if (result == Z_STREAM_END && stream.avail_in > 0)
            result = inflateReset(&stream) == Z_OK ? Z_OK : Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return inflated;
}

bool isSelfContained(const QByteArray& picture, int depth);

// The SVG document in the bytes, when it takes nothing from outside itself.
std::optional<QByteArray> selfContainedDocument(const QByteArray& bytes, const QByteArray& format,
                                                int depth) {
    if (depth > nestingLimit)
        return std::nullopt;
    const std::optional<QByteArray> document = format == "svgz" ? gunzip(bytes) : std::optional(bytes);
    const std::optional<QList<QByteArray>> pictures =
        document ? svgEmbeddedPictures(*document) : std::nullopt;
    if (!pictures)
        return std::nullopt;
    for (const QByteArray& picture : *pictures) {
        if (!isSelfContained(picture, depth + 1))
            return std::nullopt;
    }
    return document;
}

// A picture inside an SVG document is decoded by Qt with its format guessed from its bytes, as here.
bool isSelfContained(const QByteArray& picture, int depth) {
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader(&buffer).format();
    return !isSvg(format) || selfContainedDocument(picture, format, depth);
}

std::optional<QImage> decoded(QImageReader& reader) {
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> readPicture(QIODevice& device) {
    const qint64 start = device.pos();
    QImageReader reader(&device);
    const QByteArray format = reader.format();
    if (!isSvg(format))
        return decoded(reader);
    const qint64 size = device.size() - start;
    if (device.isSequential() || size > documentLimit || !device.seek(start))
        return std::nullopt;
    const QByteArray bytes = device.read(size);
    // What was judged is exactly what is decoded: the document itself, already inflated.
    std::optional<QByteArray> document = selfContainedDocument(bytes, format, 0);
    if (!document)
        return std::nullopt;
    QBuffer buffer(&*document);
    buffer.open(QIODevice::ReadOnly);
    QImageReader svg(&buffer, "svg");
    svg.setAutoDetectImageFormat(false);
    return decoded(svg);
}

std::optional<QImage> readPicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPicture(buffer);
}

} // namespace tandril
