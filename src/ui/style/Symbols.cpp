/*
 * Turns a symbol name into a one-colour pixmap or icon. The name is looked up in a table of theme
 * icon names; if the icon theme supplies that icon it is painted into a transparent image,
 * otherwise a vector shape is drawn there on a 16-unit grid. Only the alpha of either drawing
 * matters, because the last step replaces the painted colours with the tint. The fallback theme is
 * set up ahead of the theme lookup, and that setup runs once per process.
 */
#include "ui/style/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace tandril::Symbols {
namespace {

// A symbol without a row here is never looked up in the theme. That holds for
// "arrow.triangle.branch", "arrow.up.circle.fill" and "photo.badge.plus", which pixmap hands
// straight to drawStandIn.
const QHash<QString, QString>& themeNames() {
    static const QHash<QString, QString> names{
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic-symbolic")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("edit-find-symbolic")},
        {QStringLiteral("gearshape"), QStringLiteral("emblem-system-symbolic")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select-symbolic")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("terminal"), QStringLiteral("utilities-terminal-symbolic")},
        {QStringLiteral("clock"), QStringLiteral("document-open-recent-symbolic")},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("pan-down-symbolic")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy-symbolic")},
        {QStringLiteral("bookmark.fill"), QStringLiteral("user-bookmarks-symbolic")},
        {QStringLiteral("puzzlepiece.extension"), QStringLiteral("application-x-addon-symbolic")},
        {QStringLiteral("paintbrush"), QStringLiteral("applications-graphics-symbolic")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning-symbolic")},
    };
    return names;
}

// Stand-ins drawn on a 16 × 16 grid.
void drawStandIn(QPainter& painter, const QString& symbol) {
    // Black is arbitrary, since pixmap recolours whatever is drawn. The round cap matters beyond
    // looks: it makes drawPoint leave a round dot. The pen is kept in a variable because the
    // paintbrush branch switches away from it and back.
    QPen pen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Only the coordinates are scaled, not the pen, so a smaller checkmark keeps the full stroke
    // width.
    const auto checkmark = [&painter](qreal dx, qreal dy, qreal scale) {
        QPainterPath path;
        path.moveTo(dx + 3.5 * scale, dy + 8.5 * scale);
        path.lineTo(dx + 6.5 * scale, dy + 11.5 * scale);
        path.lineTo(dx + 12.5 * scale, dy + 4.5 * scale);
        painter.drawPath(path);
    };
    // Closing the subpath joins the last corner to the first, so callers list each corner once and
    // that corner gets a round join like the others.
    const auto outline = [&painter](const QPolygonF& corners) {
        QPainterPath path;
        path.addPolygon(corners);
        path.closeSubpath();
        painter.drawPath(path);
    };
    const auto page = [&outline] {
        outline({QPointF(3.5, 1.5), QPointF(9.5, 1.5), QPointF(12.5, 4.5), QPointF(12.5, 14.5),
                 QPointF(3.5, 14.5)});
    };
    if (symbol == QLatin1String("checkmark")) {
        checkmark(0, 0, 1);
    } else if (symbol == QLatin1String("checkmark.circle")) {
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // Scaled by 0.75 and shifted by 2, the mark runs from (4.625, 8.375) through (6.875,
        // 10.625) to (11.375, 5.375), which keeps it inside the circle spanning 1.5 to 14.5.
        checkmark(2, 2, 0.75);
    } else if (symbol == QLatin1String("doc.text")) {
        page();
        for (qreal y : {6.5, 9.0, 11.5})
            painter.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    } else if (symbol == QLatin1String("doc.text.magnifyingglass")) {
        page();
        painter.drawEllipse(QRectF(5, 6, 5, 5));
        painter.drawLine(QPointF(9.5, 10.5), QPointF(11.5, 12.5));
    } else if (symbol == QLatin1String("gearshape")) {
        painter.drawEllipse(QRectF(5.5, 5.5, 5, 5));
        // Eight teeth from one stroke: the origin moves to the grid's centre and turns 45 degrees
        // per step. For i = 2 the stroke lands on the right, from (12.5, 8) to (14.5, 8). Without
        // save and restore the moves and turns would add up from tooth to tooth, and the caller's
        // grid scale would be lost.
        for (int i = 0; i < 8; ++i) {
            painter.save();
            painter.translate(8, 8);
            painter.rotate(45 * i);
            painter.drawLine(QPointF(0, -4.5), QPointF(0, -6.5));
            painter.restore();
        }
    } else if (symbol == QLatin1String("folder")) {
        outline({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(14.5, 5), QPointF(14.5, 13.5),
                 QPointF(1.5, 13.5)});
    } else if (symbol == QLatin1String("terminal")) {
        painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
        painter.drawPolyline(QPolygonF({QPointF(4.5, 6), QPointF(6.5, 8), QPointF(4.5, 10)}));
        painter.drawLine(QPointF(8, 10.5), QPointF(11.5, 10.5));
    } else if (symbol == QLatin1String("arrow.triangle.branch")) {
        painter.drawLine(QPointF(5, 2), QPointF(5, 14));
        QPainterPath path;
        path.moveTo(5, 10);
        path.cubicTo(5, 7, 11, 8, 11, 4);
        painter.drawPath(path);
        painter.drawPolyline(QPolygonF({QPointF(9, 4.5), QPointF(11, 2.5), QPointF(13, 4.5)}));
    } else if (symbol == QLatin1String("chevron.down")) {
        painter.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(3, 5.5), QPointF(8, 10.5), QPointF(13, 5.5)}));
    } else if (symbol == QLatin1String("doc.on.doc")) {
        painter.drawRoundedRect(QRectF(2.5, 4.5, 8, 10), 1.5, 1.5);
        painter.drawPolyline(
            QPolygonF({QPointF(5.5, 2.5), QPointF(12, 2.5), QPointF(13.5, 4), QPointF(13.5, 12)}));
    } else if (symbol == QLatin1String("bookmark.fill")) {
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygonF(
            {QPointF(4, 1.5), QPointF(12, 1.5), QPointF(12, 14.5), QPointF(8, 11), QPointF(4, 14.5)}));
    } else if (symbol == QLatin1String("arrow.up.circle.fill")) {
        // A filled disc with the arrow cut out of it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(1, 1, 14, 14));
        // Clear mode makes the stroked pixels transparent whatever the pen's colour. The arrow has
        // to be a real hole, because the tint would paint over an arrow that differed from the
        // disc only in colour.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
        painter.drawPolyline(QPolygonF({QPointF(5, 7.5), QPointF(8, 4.5), QPointF(11, 7.5)}));
        // Goes back to normal painting, so that nothing drawn later with this painter erases.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (symbol == QLatin1String("puzzlepiece.extension")) {
        // A piece with a knob on its top and on its right side, outlined as one shape.
        QPainterPath piece;
        // Each knob overlaps the square by one unit (the top one ends at y = 6.5, the square
        // starts at 5.5). The overlap lets united merge them, leaving no edge line between knob
        // and square.
        piece.addRect(QRectF(2.5, 5.5, 8.5, 8.5));
        QPainterPath knobs;
        knobs.addEllipse(QRectF(4.75, 2.5, 4, 4));
        knobs.addEllipse(QRectF(10, 7.75, 4, 4));
        painter.drawPath(piece.united(knobs));
    } else if (symbol == QLatin1String("paintbrush")) {
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(13.5, 2.5), QPointF(8.5, 8.5));
        QPainterPath tip;
        tip.moveTo(7.5, 8.5);
        tip.cubicTo(4.5, 8.5, 5, 12.5, 2, 14);
        tip.cubicTo(6, 14.5, 9, 12.5, 8.5, 9.5);
        tip.closeSubpath();
        painter.setPen(pen);
        painter.setBrush(Qt::black);
        painter.drawPath(tip);
    } else if (symbol == QLatin1String("exclamationmark.triangle")) {
        outline({QPointF(8, 1.5), QPointF(14.8, 14), QPointF(1.2, 14)});
        painter.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(8, 6), QPointF(8, 9.5));
        // A point under a round-capped 1.6 pen gives the dot of the exclamation mark.
        painter.drawPoint(QPointF(8, 11.9));
    } else if (symbol == QLatin1String("photo.badge.plus")) {
        // Always drawn: the themes' picture icons carry no plus badge.
        painter.drawRoundedRect(QRectF(1.5, 3.5, 10, 8.5), 1.5, 1.5);
        painter.drawPolyline(
            QPolygonF({QPointF(1.5, 10.5), QPointF(5, 7), QPointF(8, 10), QPointF(11.5, 7.5)}));
        painter.drawEllipse(QPointF(8.5, 6), 0.8, 0.8);
        painter.drawLine(QPointF(13, 9.5), QPointF(13, 14.5));
        painter.drawLine(QPointF(10.5, 12), QPointF(15.5, 12));
    } else {
        // Any name without a branch above gets a rounded box with a dot, so an unknown symbol
        // still leaves a visible mark.
        painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2.5, 2.5);
        painter.drawPoint(QPointF(8, 8));
    }
}

} // namespace

// A bare session (offscreen, Xvfb, a window manager without settings) names no theme; the symbolic
// icons then come from Adwaita when it is installed.
void prepareIconTheme() {
    // The static's initialiser runs on the first call only, so pixmap can call this every time at
    // little cost. The value itself carries nothing.
    static const bool done = [] {
        // A fallback theme other than hicolor is the session's own choice and stays.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(done);
}

QString themeIconName(const QString& symbol) {
    return themeNames().value(symbol);
}

QPixmap pixmap(const QString& symbol, int size, const QColor& tint, qreal devicePixelRatio) {
    prepareIconTheme();
    // With size 12 and a ratio of 1.5 the image is 18 pixels wide. The minimum of 1 avoids a null
    // image, on which a painter cannot start.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and leftover alpha would show up as tinted noise.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString name = themeIconName(symbol);
    const QIcon themed = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    if (!themed.isNull()) {
        themed.paint(&painter, image.rect());
    } else {
        painter.scale(pixels / 16.0, pixels / 16.0);
        drawStandIn(painter, symbol);
        // The fill below is in image pixels. With the grid scale still on, a 12-pixel image (scale
        // 0.75) would be tinted over only 9 pixels each way.
        painter.resetTransform();
    }
    // One colour: the symbol's shape in the tint, as the views' foreground styles want it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn keeps the tint in proportion to the alpha already there: empty pixels stay empty,
    // antialiased edges stay soft, and a translucent tint stays translucent.
    painter.fillRect(image.rect(), tint);
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    // Set last, so all the drawing above works in plain pixels; the 18-pixel example is then laid
    // out as 12 units wide.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

// The tint is baked into the three pixmaps, so a change of palette needs a new icon.
QIcon icon(const QString& symbol, const QColor& tint) {
    QIcon result;
    for (int size : {16, 24, 32})
        result.addPixmap(pixmap(symbol, size, tint));
    return result;
}

} // namespace tandril::Symbols
