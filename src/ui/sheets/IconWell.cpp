/*
 * Paints a fixed square holding either an image or a placeholder symbol, and filters drags by
 * whether they carry a URL list. The drag handlers only look at the offered format; the URLs
 * themselves are read at the drop and judged by the onDrop callback. Setting an image only stores
 * it and schedules a repaint.
 */
#include "ui/sheets/IconWell.h"

#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace tandril {
namespace {

constexpr qreal cornerRadius = 12;

bool carriesURLs(const QMimeData* data) {
    return data && data->hasFormat(QStringLiteral("text/uri-list"));
}

} // namespace

IconWell::IconWell(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(wellSize, wellSize);
    setAcceptDrops(true);
    setAccessibleName(tr("Repository icon"));
}

void IconWell::setImage(std::optional<QImage> image) {
    shown = std::move(image);
    update();
}

void IconWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPalette& colors = palette();
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, SystemColors::secondaryFill(colors, 0.08));

    // Stroked inside the outline: the pen's centre runs half its width in from the edge.
    QPen dashed(SystemColors::secondaryFill(colors, 0.35), 1);
    dashed.setDashPattern({5, 4});
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    // A pen one unit wide reaches half a unit to each side of its path, so insetting by 0.5 keeps
    // the line within the bounds; the radius shrinks by the same amount to stay parallel to the
    // fill.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);

    if (shown && !shown->isNull()) {
        const QRectF box = bounds.adjusted(imageInset, imageInset, -imageInset, -imageInset);
        // The box is 88 - 2 * 6 = 76 wide. A 200 × 100 image becomes 76 × 38 and is centred with
        // its top at 25; smaller images are enlarged the same way.
        QSizeF fitted = QSizeF(shown->size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, *shown);
        return;
    }
    const QPixmap symbol = Symbols::pixmap(QStringLiteral("photo.badge.plus"), symbolSize,
                                           SystemColors::secondaryLabel(colors), devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - symbolSize) / 2.0, (height() - symbolSize) / 2.0), symbol);
}

// Qt sends a widget the later move and drop events only if it accepts the enter event.
void IconWell::dragEnterEvent(QDragEnterEvent* event) {
    if (carriesURLs(event->mimeData()))
        event->acceptProposedAction();
}

void IconWell::dragMoveEvent(QDragMoveEvent* event) {
    if (carriesURLs(event->mimeData()))
        event->acceptProposedAction();
}

// Data without URLs reaches onDrop as an empty list. With no callback set, or one that answers
// false, the drop is ignored.
void IconWell::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = carriesURLs(event->mimeData()) ? event->mimeData()->urls() : QList<QUrl>();
    if (onDrop && onDrop(urls))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace tandril
