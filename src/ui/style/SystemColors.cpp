/*
 * Supplies the interface's colours for a light or dark palette and measures and corrects how well
 * one colour stands out from another. The first group chooses or derives a colour from the
 * palette, mostly by way of isDark. In the second, legible blends a translucent mark onto its
 * background, measures the contrast from both luminances and, if it falls short, mixes the mark
 * towards black or white. No state is kept, so a changed palette takes effect with the next call.
 */
#include "ui/style/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace tandril::SystemColors {

bool isDark(const QPalette& palette) {
    // Judged by the window colour alone: a lightness of 127 is dark, 128 is light.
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
    // An invalid colour, for a number that matches no enumerator.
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
    // lighter() scales the brightness by a percentage, so a dark window needs the larger factor
    // for a visible step: a value of 50 rises to 59, while 240 at 103 rises to 247.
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
    // Scales the alpha the colour already has: 0.5 at an opacity of 0.55 becomes 0.275.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor over(const QColor& color, const QColor& background) {
    const qreal alpha = color.alphaF();
    const auto mix = [alpha](qreal top, qreal bottom) { return top * alpha + bottom * (1 - alpha); };
    return QColor::fromRgbF(float(mix(color.redF(), background.redF())),
                            float(mix(color.greenF(), background.greenF())),
                            float(mix(color.blueF(), background.blueF())));
}

namespace {

// Undoes the sRGB curve before weighting the channels, giving 0 for black and 1 for white. Alpha
// is ignored, so a translucent colour has to go through over() first.
qreal luminance(const QColor& color) {
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

QColor mixed(const QColor& from, const QColor& to, qreal share) {
    const auto mix = [share](qreal a, qreal b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())));
}

} // namespace

// Runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white. For opaque colours the
// order of the arguments makes no difference.
qreal contrastRatio(const QColor& color, const QColor& background) {
    const qreal a = luminance(over(color, background));
    const qreal b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor legible(const QColor& mark, const QColor& background, qreal ratio) {
    const QColor shown = over(mark, background);
    if (contrastRatio(shown, background) >= ratio)
        return shown;
    // Towards whichever end stands out more from the background; the least share of it that is enough, with
    // a little to spare for the eight bits a pixel keeps of it.
    const qreal wanted = ratio * 1.02;
    // The better end reaches at least 4.58 on any background, so with the 2 percent on top a ratio
    // up to about 4.49 can be met. For a higher one that is out of reach, `high` stays 1 and the
    // end itself is returned.
    const QColor end = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
                           ? QColor(Qt::black)
                           : QColor(Qt::white);
    qreal low = 0;
    qreal high = 1;
    // Halves the interval 16 times, down to 1/65536. `high` holds a share found to be enough, or
    // 1, which is why it and not `low` is used for the result.
    for (int step = 0; step < 16; ++step) {
        const qreal middle = (low + high) / 2;
        (contrastRatio(mixed(shown, end, middle), background) >= wanted ? high : low) = middle;
    }
    return mixed(shown, end, high);
}

QColor rowBackground(const QPalette& palette, bool selected) {
    return palette.color(selected ? QPalette::Highlight : QPalette::Base);
}

} // namespace tandril::SystemColors
