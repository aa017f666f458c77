#pragma once

#include <QByteArray>
#include <QSize>

namespace tandril::test {

// A BMP that states the size (Qt reads none beyond 16384 × 16384) and holds no pixel (its run-length data
// ends at once): a format that Qt reads only whole, so that no scaled read brings it under the allocation
// limit.
QByteArray emptyBmp(QSize size);

// A JPEG of one colour stored at that size, whose orientation says it is shown turned a quarter, as a
// camera held upright stores a photograph.
QByteArray turnedJpeg(QSize stored);

} // namespace tandril::test
