#pragma once

#include <QIODevice>
#include <QImage>

#include <optional>

namespace tandril {

// The picture a random-access device holds, from where it stands, turned as its orientation says, read on the
// caller's thread. Nothing but the device is opened: an SVG document that names any other file, directly
// or in a picture it carries, is no picture here. Qt's allocation limit stays in force against a picture
// that would decode to gigabytes.
std::optional<QImage> readPicture(QIODevice& device);
// The picture the bytes hold, read as from a device that holds them.
std::optional<QImage> readPicture(const QByteArray& bytes);

// A picture read to be shown no larger than a square of side pixels: one that is larger is decoded at the
// size that fits (QImageReader::setScaledSize, which most formats decode to without the whole picture in
// memory), a smaller one as it is. tooLarge is set, with the size the picture states, when it could not be
// read because even so it would take more memory than Qt's allocation limit allows.
struct FittedPicture {
    std::optional<QImage> picture;
    std::optional<QSize> tooLarge;
};
FittedPicture readPictureFitting(QIODevice& device, int side);
FittedPicture readPictureFitting(const QByteArray& bytes, int side);
// What an alert says of a picture that is too large to read.
QString pictureTooLargeMessage(QSize stated);

} // namespace tandril
