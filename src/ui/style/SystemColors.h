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

} // namespace SystemColors
} // namespace tandril
