#pragma once

#include <QFont>

namespace tandril::TextStyles {

// Sizes are in device-independent pixels, the unit every length of the views is given in.
QFont system(qreal size, QFont::Weight weight = QFont::Normal);
QFont monospaced(qreal size, QFont::Weight weight = QFont::Normal);
// The preferred font when it really has fixed pitch, else one of a fixed-pitch family the system has.
QFont fixedPitch(const QFont& preferred);

// The named text styles, scaled from the desktop's own body font.
QFont body(QFont::Weight weight = QFont::Normal);
QFont callout(QFont::Weight weight = QFont::Normal);
QFont headline();
QFont caption(QFont::Weight weight = QFont::Normal);
QFont caption2(QFont::Weight weight = QFont::Normal);
// The changeset header's title.
QFont title3(QFont::Weight weight = QFont::Normal);
// The About panel's name and the sheets' titles.
QFont title(QFont::Weight weight = QFont::Normal);
QFont title2(QFont::Weight weight = QFont::Normal);

} // namespace tandril::TextStyles
