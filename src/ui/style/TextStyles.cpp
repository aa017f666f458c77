/*
 * Builds the views' fonts from the application font. The named styles add a fixed offset to the
 * body size and pass through system to sized, which sets pixel size and weight. The application
 * font is read on every call, so a changed font shows in the next one asked for, whereas the
 * monospaced family is picked once and kept.
 */
#include "ui/style/TextStyles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

namespace tandril::TextStyles {
namespace {

// QFontInfo gives pixels even for a font specified in points. The floor of 11 keeps the smallest
// style, caption2, at 8 pixels or more.
qreal bodySize() {
    return qMax(11, QFontInfo(QApplication::font()).pixelSize());
}

QFont sized(QFont font, qreal size, QFont::Weight weight) {
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont system(qreal size, QFont::Weight weight) {
    return sized(QApplication::font(), size, weight);
}

QFont fixedPitch(const QFont& preferred) {
    if (QFontInfo(preferred).fixedPitch())
        return preferred;
    // Second attempt: the generic family name, accepted only if the font it resolves to really is
    // fixed pitch.
    QFont font = preferred;
    font.setFamilies({QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    if (QFontInfo(font).fixedPitch())
        return font;
    // Last resort: the first fixed-pitch family installed, passing over the private ones. If there
    // is none, the preferred font is returned unchanged.
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family)) {
            font.setFamilies({family});
            return font;
        }
    }
    return preferred;
}

QFont monospaced(qreal size, QFont::Weight weight) {
    // Some platform themes (qt6ct without a font of its own) report a proportional font as the fixed one,
    // and diff columns stop lining up. Matching a family is slow, so it is chosen once.
    static const QFont font = [] {
        QFont chosen = fixedPitch(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        chosen.setStyleHint(QFont::Monospace);
        chosen.setFixedPitch(true);
        return chosen;
    }();
    return sized(font, size, weight);
}

QFont body(QFont::Weight weight) {
    return system(bodySize(), weight);
}

QFont callout(QFont::Weight weight) {
    return system(bodySize() - 1, weight);
}

QFont headline() {
    return system(bodySize(), QFont::Bold);
}

QFont caption(QFont::Weight weight) {
    return system(bodySize() - 2, weight);
}

QFont caption2(QFont::Weight weight) {
    return system(bodySize() - 3, weight);
}

QFont title3(QFont::Weight weight) {
    return system(bodySize() + 2, weight);
}

QFont title(QFont::Weight weight) {
    return system(bodySize() + 9, weight);
}

QFont title2(QFont::Weight weight) {
    return system(bodySize() + 4, weight);
}

} // namespace tandril::TextStyles
