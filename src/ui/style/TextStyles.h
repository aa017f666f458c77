#pragma once

#include <QFont>

namespace tandril::TextStyles {

// Sizes are in device-independent pixels, the unit every length of the views is given in.
QFont system(qreal size, QFont::Weight weight = QFont::Normal);
QFont monospaced(qreal size, QFont::Weight weight = QFont::Normal);

// The named text styles, scaled from the desktop's own body font.
QFont body();
QFont callout();
QFont headline();
QFont caption();
QFont caption2();
// ---- For the changeset header.
QFont title3();
// ---- End.

} // namespace tandril::TextStyles
