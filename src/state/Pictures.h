#pragma once

#include <QIODevice>
#include <QImage>

#include <optional>

namespace tandril {

// The picture a random-access device holds, from where it stands (or the bytes hold), turned as its
// orientation says, read on the caller's thread. Nothing but the device is opened: an SVG document that
// names any other file, directly or in a picture it carries, is no picture here. Qt's allocation limit stays
// in force against a picture that would decode to gigabytes.
//
// It is read to be shown no larger than a square of side pixels: one that is larger is decoded at the
// size that fits (QImageReader::setScaledSize, which most formats decode to without the whole picture in
// memory), a smaller one as it is. size is the picture's own, turned as its orientation says, when it was
// read: what its proportions are drawn from, since rounding a side of a few pixels changes them. tooLarge
// is set, with the size the picture states, when it could not be read because even so it would take more
// memory than Qt's allocation limit allows.
struct FittedPicture {
    std::optional<QImage> picture;
    QSize size;
    std::optional<QSize> tooLarge;
};
FittedPicture readPictureFitting(QIODevice& device, int side);
FittedPicture readPictureFitting(const QByteArray& bytes, int side);
// What is said of a picture too large to read; the alert of one picked as an icon adds what to do.
QString pictureTooLargeText(QSize stated);
QString pictureTooLargeMessage(QSize stated);

// A picture as a pane shows it: decoded no larger than it is drawn, and the size it has.
struct ShownPicture {
    QImage image;
    QSize size;
    bool operator==(const ShownPicture&) const = default;
};

} // namespace tandril
