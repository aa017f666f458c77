#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace tandril {

// What an SVG document takes from outside itself. Qt's SVG reader opens by itself the file that an
// <image> or an xml-stylesheet instruction names, on the thread that decodes the picture, so a document
// that names a FIFO or /dev/stdin would hold that thread for as long as the file stays open.
//
// No value when the document names anything but its own elements ("#id", url(#id)) and data: URLs, or
// when it cannot be read as XML to the end: such a document is not decoded at all. Otherwise the
// pictures its data: URLs carry, each under every reading a decoder may give it, for the caller to
// judge in turn (a picture inside may be an SVG document itself).
std::optional<QList<QByteArray>> svgEmbeddedPictures(const QByteArray& document);

} // namespace tandril
