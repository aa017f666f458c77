#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tandril::Symbols {

// Names Adwaita as the fallback icon theme where the session names none (or only hicolor). Qt fixes a
// theme's fallback when it first reads that theme, so this must come before anything looks up an icon:
// called later, it was ignored or not depending on which lookup of the launch happened first.
void prepareIconTheme();

// The freedesktop theme icon that stands for a symbol name; empty for a name without one.
QString themeIconName(const QString& symbol);

// The symbol as a one-colour image in the given tint: the theme's icon where the theme has it, else a
// drawn stand-in, so that a bare desktop without an icon theme still shows every symbol.
QPixmap pixmap(const QString& symbol, int size, const QColor& tint, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& symbol, const QColor& tint);

} // namespace tandril::Symbols
