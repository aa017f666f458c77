#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>

namespace tandril {

// The selected file's picture, fitted into a box that follows the pane, centred on the window background.
class ImageFilePreview : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr qreal padding = 32.0;
    static constexpr qreal minimumBox = 128.0;
    static constexpr qreal maximumBox = 512.0;

    explicit ImageFilePreview(QWidget* parent = nullptr);

    // size is the picture's own, which image may be a reduced copy of: the proportions drawn are its.
    void setImage(const QImage& image, const QSize& size);

    // min(max(side − 64, 128), 512) per axis.
    static QSizeF previewBox(const QSizeF& pane);
    // The image scaled to the largest size inside the box that keeps its aspect ratio, centred in it.
    static QRectF imageRect(const QSizeF& imageSize, const QRectF& box);
    QSize contentSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();

    QPixmap picture;
    QSizeF pictureSize;
};

} // namespace tandril
