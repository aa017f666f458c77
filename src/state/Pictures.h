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

} // namespace tandril
