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

// No side of the picture read is more than fitting's (never enlarged, the proportions kept), when the picture
// states its size.
FittedPicture decoded(QImageReader& reader, int fitting) {
    reader.setAutoTransform(true);
    const QSize stated = reader.size();
    if (stated.isValid() && (stated.width() > fitting || stated.height() > fitting))
        reader.setScaledSize(stated.scaled(fitting, fitting, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // The stated size is the one stored, before the orientation turns the picture.
    QSize size = image.size();
    if (stated.isValid())
        size =
            reader.transformation() & QImageIOHandler::TransformationRotate90 ? stated.transposed() : stated;
    return {image, size, std::nullopt};
}

FittedPicture readPicture(QIODevice& device, int fitting) {
    const qint64 start = device.pos();
    QImageReader reader(&device);
    const QByteArray format = reader.format();
    if (!isSvg(format))
        return decoded(reader, fitting);
    const qint64 size = device.size() - start;
    if (device.isSequential() || size > documentLimit || !device.seek(start))
        return {};
    const QByteArray bytes = device.read(size);
    // What was judged is exactly what is decoded: the document itself, already inflated.
    std::optional<QByteArray> document = selfContainedDocument(bytes, format, 0);
    if (!document)
        return {};
    QBuffer buffer(&*document);
    buffer.open(QIODevice::ReadOnly);
    QImageReader svg(&buffer, "svg");
    svg.setAutoDetectImageFormat(false);
    return decoded(svg, fitting);
}

// The size the picture on the device states, when decoding it whole would pass Qt's allocation limit. An SVG
// document is never asked: its size is known only once it has been parsed, with whatever files it names.
std::optional<QSize> beyondAllocationLimit(QIODevice& device, qint64 start) {
    if (device.isSequential() || !device.seek(start))
        return std::nullopt;
    QImageReader reader(&device);
    if (isSvg(reader.format()))
        return std::nullopt;
    const QSize stated = reader.size();
    const qint64 megabytes = qint64(stated.width()) * stated.height() * 4 / (1024 * 1024);
    if (!stated.isValid() || QImageReader::allocationLimit() <= 0 ||
        megabytes < QImageReader::allocationLimit())
        return std::nullopt;
    return stated;
}

} // namespace

FittedPicture readPictureFitting(QIODevice& device, int side) {
    const qint64 start = device.pos();
    FittedPicture result = readPicture(device, side);
    if (!result.picture)
        result.tooLarge = beyondAllocationLimit(device, start);
    return result;
}

QString pictureTooLargeText(QSize stated) {
    return QStringLiteral("The image is too large to read (%1 × %2 pixels).")
        .arg(stated.width())
        .arg(stated.height());
}

QString pictureTooLargeMessage(QSize stated) {
    return pictureTooLargeText(stated) + QStringLiteral(" Choose a smaller image file.");
}

FittedPicture readPictureFitting(const QByteArray& bytes, int side) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPictureFitting(buffer, side);
}

} // namespace tandril
