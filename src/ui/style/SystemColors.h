#pragma once

#include <QColor>
#include <QPalette>

namespace tandril {

// The platform's named colours, which follow the light and the dark appearance.
enum class NamedColor { blue, green, red, orange, purple };

// The semantic colours the views name, read from a palette. Whether the palette is dark is read from
// its window colour's lightness, so a dark desktop theme and a palette set by hand both count.
namespace SystemColors {

bool isDark(const QPalette& palette);

QColor named(NamedColor color, const QPalette& palette);
QColor textBackground(const QPalette& palette);
QColor windowBackground(const QPalette& palette);
QColor separator(const QPalette& palette);
QColor controlBackground(const QPalette& palette);
// The bar material under headers: a slightly lifted window background.
QColor barMaterial(const QPalette& palette);

QColor primaryLabel(const QPalette& palette);
QColor secondaryLabel(const QPalette& palette);
QColor tertiaryLabel(const QPalette& palette);
// The neutral "secondary" colour that fills and strokes take at a chosen opacity.
QColor secondaryFill(const QPalette& palette, qreal opacity);

QColor withOpacity(QColor color, qreal opacity);

// What a colour with opacity shows as over an opaque background.
QColor over(const QColor& color, const QColor& background);
// The contrast of two colours as the accessibility guidelines measure it: 1 for the same luminance, 21 for
// black on white. A colour with opacity counts as it shows over the other.
qreal contrastRatio(const QColor& color, const QColor& background);
// What a small mark needs to be seen against what it stands on.
inline constexpr qreal markContrast = 3.0;
// The mark's colour as it shows over the background, moved towards black or white only as far as needed
// for the contrast: a named colour keeps its hue where it can, and stays as it is where it already stands
// out.
QColor legible(const QColor& mark, const QColor& background, qreal ratio = markContrast);
// What a list row stands on: the selection's colour, else the list's background.
QColor rowBackground(const QPalette& palette, bool selected);

} // namespace SystemColors
} // namespace tandril
