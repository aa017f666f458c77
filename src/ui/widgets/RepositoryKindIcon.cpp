/*
 * Draws the version-control mark as vector shapes, either in a widget of its own or on a painter
 * that someone else owns. Both routes end in the static paint, which saves the painter, moves its
 * origin to the mark's corner and calls the drawing function for the kind. Those functions
 * therefore work in coordinates that start at zero.
 */
#include "ui/widgets/RepositoryKindIcon.h"

#include "model/RepositoryKindName.h"
#include "ui/style/TextStyles.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tandril {
namespace {

void paintGitMark(QPainter& painter) {
    // The diamond: an 11.5-point rounded square turned on its corner about the 17-point frame's centre.
    painter.save();
    painter.translate(8.5, 8.5);
    // The turned square measures about 16.3 from corner to corner (11.5 × 1.414), so it just fits
    // the 17-point frame.
    painter.rotate(45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.94f, 0.3f, 0.18f));
    painter.drawRoundedRect(QRectF(-5.75, -5.75, 11.5, 11.5), 2.2, 2.2);
    painter.restore();

    // The glyph's own 16-point canvas, centred in the frame.
    painter.save();
    painter.translate(0.5, 0.5);
    QPainterPath lines;
    lines.moveTo(5, 4);
    lines.lineTo(11, 10);
    lines.moveTo(8, 7);
    lines.lineTo(11, 4);
    painter.strokePath(lines, QPen(Qt::white, 1.3));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Each dot is 2.6 wide, so its corner lies 1.3 before its centre: (3.7, 2.7) centres on (5,
    // 4). The three centres are the outer ends of the strokes above.
    for (const QPointF corner : {QPointF(3.7, 2.7), QPointF(9.7, 2.7), QPointF(9.7, 8.7)})
        painter.drawEllipse(QRectF(corner, QSizeF(2.6, 2.6)));
    painter.restore();
}

// Leaves its pen, brush and font set on the painter; the restore in paint undoes them.
void paintMercurialMark(QPainter& painter) {
    const QRectF disc(0, 0, 16, 16);
    QLinearGradient gradient(disc.topLeft(), disc.bottomRight());
    gradient.setColorAt(0, QColor::fromRgbF(0.38f, 0.38f, 0.38f));
    gradient.setColorAt(1, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(disc);

    // Text is drawn with the pen, which was switched off for the disc.
    painter.setPen(Qt::white);
    painter.setFont(TextStyles::system(7.5, QFont::Bold));
    painter.drawText(disc, Qt::AlignCenter, RepositoryKindIcon::tr("hg"));
}

} // namespace

RepositoryKindIcon::RepositoryKindIcon(RepositoryKind kind, QWidget* parent)
    : QWidget(parent)
    , repositoryKind(kind) {
    setFixedSize(frameSize(kind));
    setAccessibleName(accessibilityLabel(kind));
}

QSize RepositoryKindIcon::frameSize(RepositoryKind kind) {
    return kind == RepositoryKind::git ? QSize(17, 17) : QSize(16, 16);
}

QString RepositoryKindIcon::accessibilityLabel(RepositoryKind kind) {
    return tr(displayNameText(kind));
}

void RepositoryKindIcon::paint(QPainter& painter, const QPointF& origin, RepositoryKind kind) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(origin);
    // Any kind other than Git gets the Mercurial mark, matching the choice in frameSize.
    if (kind == RepositoryKind::git)
        paintGitMark(painter);
    else
        paintMercurialMark(painter);
    painter.restore();
}

void RepositoryKindIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QPointF(0, 0), repositoryKind);
}

} // namespace tandril
