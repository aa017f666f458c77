/*
 * Draws one picture in a box sized from the pane, with scroll bars for a pane too small to hold
 * the box and its padding. The geometry depends on the viewport alone, never on the picture, so a
 * new image needs a repaint but no new scroll range, and a resize needs the range.
 */
#include "ui/diff/ImageFilePreview.h"

#include "ui/style/SystemColors.h"
#include "ui/widgets/ScrollRange.h"

#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace tandril {

ImageFilePreview::ImageFilePreview(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
}

void ImageFilePreview::setImage(const QImage& image, const QSize& size) {
    picture = QPixmap::fromImage(image);
    pictureSize = size;
    viewport()->update();
}

// A pane of 800 by 400 gives 736 and 336 after padding, so the box is 512 by 336. A side of 150
// gives 86, which is raised to 128.
QSizeF ImageFilePreview::previewBox(const QSizeF& pane) {
    const auto side = [](qreal length) { return qMin(qMax(length - 2 * padding, minimumBox), maximumBox); };
    return {side(pane.width()), side(pane.height())};
}

QRectF ImageFilePreview::imageRect(const QSizeF& imageSize, const QRectF& box) {
    // Covers the time before the first image too, when the stored size is invalid; there are no
    // proportions to scale by.
    if (imageSize.isEmpty())
        return {box.center(), QSizeF()};
    // Small pictures are enlarged as well: 200 by 100 in a box of 512 by 512 becomes 512 by 256,
    // set 128 below the box's top.
    const QSizeF fitted = imageSize.scaled(box.size(), Qt::KeepAspectRatio);
    return {box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted};
}

QSize ImageFilePreview::contentSize() const {
    const QSizeF pane = viewport()->size();
    const QSizeF box = previewBox(pane);
    // A pane 150 wide needs 128 + 64 = 192, so it scrolls by 42; one 800 wide needs only 576 and
    // keeps its 800. Rounding up keeps a fraction of a point from being cut.
    return {int(std::ceil(qMax(box.width() + 2 * padding, pane.width()))),
            int(std::ceil(qMax(box.height() + 2 * padding, pane.height())))};
}

void ImageFilePreview::updateScrollBars() {
    setScrollRange(*this, contentSize());
}

void ImageFilePreview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), SystemColors::windowBackground(palette()));
    const QSize content = contentSize();
    const QSizeF box = previewBox(viewport()->size());
    const QPointF origin(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // The box is centred in the content, not in the viewport, and then moved by the scroll offset.
    // In a pane 800 wide a box of 512 starts at 144.
    const QRectF boxRect(
        origin + QPointF((content.width() - box.width()) / 2, (content.height() - box.height()) / 2), box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(imageRect(pictureSize, boxRect), picture, picture.rect());
}

void ImageFilePreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ImageFilePreview::scrollContentsBy(int, int) {
    viewport()->update();
}

} // namespace tandril
