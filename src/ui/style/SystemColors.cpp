/*
 * Derives the views' colours from a palette passed in on each call and keeps no state. Some
 * colours are fixed pairs chosen by isDark, while others are taken from the palette's window or
 * text colour and then lightened or faded. Every light or dark choice goes through isDark, so the
 * colours of one palette agree with each other.
 */
#include "ui/style/SystemColors.h"

namespace tandril::SystemColors {

bool isDark(const QPalette& palette) {
    // Lightness runs from 0 to 255, so a window of (40, 40, 40) counts as dark and one of exactly
    // 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor named(NamedColor color, const QPalette& palette) {
    const bool dark = isDark(palette);
    switch (color) {
    case NamedColor::blue:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case NamedColor::green:
        return dark ? QColor(48, 209, 88) : QColor(40, 167, 69);
    case NamedColor::red:
        return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case NamedColor::orange:
        return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    case NamedColor::purple:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    }
    // Reached only by a value outside the enumerators; the result is an invalid colour.
    return {};
}

QColor textBackground(const QPalette& palette) {
    return isDark(palette) ? QColor(30, 30, 30) : QColor(255, 255, 255);
}

QColor windowBackground(const QPalette& palette) {
    return palette.color(QPalette::Window);
}

QColor separator(const QPalette& palette) {
    return isDark(palette) ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 28);
}

QColor controlBackground(const QPalette& palette) {
    return isDark(palette) ? QColor(40, 40, 40) : QColor(255, 255, 255);
}

QColor barMaterial(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    return isDark(palette) ? window.lighter(118) : window.lighter(103);
}

QColor primaryLabel(const QPalette& palette) {
    return palette.color(QPalette::WindowText);
}

QColor secondaryLabel(const QPalette& palette) {
    return withOpacity(primaryLabel(palette), 0.55);
}

QColor tertiaryLabel(const QPalette& palette) {
    return withOpacity(primaryLabel(palette), 0.3);
}

QColor secondaryFill(const QPalette& palette, qreal opacity) {
    return withOpacity(isDark(palette) ? QColor(152, 152, 157) : QColor(138, 138, 142), opacity);
}

QColor withOpacity(QColor color, qreal opacity) {
    // Multiplies rather than replaces the alpha: 0.55 on a half-transparent colour gives about
    // 0.275.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace tandril::SystemColors
