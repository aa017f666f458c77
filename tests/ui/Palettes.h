#pragma once

#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace tandril::test {

// Fusion's own palette, without keeping the style that gives it.
inline QPalette fusionPalette() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// Fusion's palette in the given colours, for every colour group.
inline QPalette paletteOf(const QColor& window, const QColor& windowText, const QColor& base,
                          const QColor& text, const QColor& highlight, const QColor& highlightedText) {
    QPalette palette = fusionPalette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::WindowText, windowText);
        palette.setColor(group, QPalette::ButtonText, windowText);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, base);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, highlightedText);
        palette.setColor(group, QPalette::Light, window.lighter(150));
        palette.setColor(group, QPalette::Mid, window.darker(130));
        palette.setColor(group, QPalette::Dark, window.darker(150));
    }
    return palette;
}

// Fusion's dark palette, which Qt's GTK theme of Debian 12 also gives for Adwaita's dark variant.
inline QPalette fusionDarkPalette() {
    return paletteOf(QColor(50, 50, 50), QColor(240, 240, 240), QColor(36, 36, 36), QColor(240, 240, 240),
                     QColor(48, 140, 198), QColor(240, 240, 240));
}

} // namespace tandril::test
