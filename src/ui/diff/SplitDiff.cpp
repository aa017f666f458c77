/*
 * Paints rows in two panes and answers the base class's questions about where each side's text
 * lies. A split row holds only indices, and line turns one into the unified line it names, for
 * painting and for selected text alike. File rows are the exception: they span both panes and
 * count as text of the left side only. The offsets used in painting, in textOrigin and in sideAt
 * must agree, or the selection would part from the drawn text.
 */
#include "ui/diff/SplitDiff.h"

#include "ui/style/SystemColors.h"

#include <QPainter>

namespace tandril {

SplitDiff::SplitDiff(QWidget* parent)
    : DiffRowsView(parent) {}

void SplitDiff::setRows(const QList<SplitDiffLine>& rows, const QList<PresentedDiffLine>& lines) {
    splitRows = rows;
    unifiedLines = lines;
    // The gutters are fitted before the base class hears of the new document, because the text's
    // start depends on their width. The unified lines are measured, as they are what the split
    // rows point into.
    fitLineNumbers(unifiedLines);
    documentChanged();
}

// Side 0 is the left index and any other the right. The result is empty where the row has nothing
// on that side, and callers must handle that.
std::optional<PresentedDiffLine> SplitDiff::line(qint64 row, int side) const {
    const SplitDiffLine& split = splitRows.at(row);
    return PresentedDiffDocument::side(unifiedLines, side == 0 ? split.left : split.right);
}

std::optional<QString> SplitDiff::sideText(qint64 row, int side) const {
    const std::optional<PresentedDiffLine> shown = line(row, side);
    // A file row's path is drawn once, in the left pane's column.
    if (!shown || (side == 1 && shown->kind == DiffLineKind::file))
        return std::nullopt;
    return SplitDiffPane::text(shown);
}

int SplitDiff::sideAt(qreal contentX) const {
    // The separator counts as part of the left pane, so a press on it lands in the left text.
    return contentX < paneWidth() + DiffMetrics::separatorWidth ? 0 : 1;
}

qreal SplitDiff::textOrigin(int side) const {
    return side * (paneWidth() + DiffMetrics::separatorWidth) + textStart();
}

void SplitDiff::paintRow(QPainter& painter, qint64 row, const QRectF& rowRect) {
    const qreal pane = paneWidth();
    if (const std::optional<PresentedDiffLine> left = line(row, 0);
        left && left->kind == DiffLineKind::file) {
        // The band runs over both panes and the separator between them, so a path may reach past
        // the middle where ordinary text is cut.
        const QRectF band(rowRect.left(), rowRect.top(), DiffMetrics::splitRowWidth(viewWidth()),
                          rowRect.height());
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        paintFileRow(painter, row, 0, left->text.toString(), rowRect.left() + textStart(), band);
        painter.restore();
        return;
    }
    const QPalette& colors = palette();
    for (int side = 0; side < 2; ++side) {
        const std::optional<PresentedDiffLine> shown = line(row, side);
        const QRectF paneRect(rowRect.left() + side * (pane + DiffMetrics::separatorWidth), rowRect.top(),
                              pane, rowRect.height());
        // Each pane's clip is undone before the next, as clips intersect and the right pane would
        // otherwise vanish inside the left one's. Intersecting also respects a clip the painter
        // already carries.
        painter.save();
        painter.setClipRect(paneRect, Qt::IntersectClip);
        // A side without a line still gets a background, gutter and separator, so the columns run
        // on unbroken beside an added or removed line.
        painter.fillRect(paneRect,
                         shown ? rowBackground(shown->kind, colors) : SystemColors::textBackground(colors));
        paintLineNumber(painter, QRectF(paneRect.left(), paneRect.top(), gutterWidth(), paneRect.height()),
                        SplitDiffPane::number(shown, side == 0 ? SplitSide::left : SplitSide::right));
        paintSeparator(painter, paneRect.left() + gutterWidth(), rowRect);
        paintText(painter, row, side, SplitDiffPane::text(shown), paneRect.left() + textStart(), rowRect,
                  shown ? textColor(shown->kind, colors) : SystemColors::primaryLabel(colors));
        painter.restore();
    }
    // The middle rule starts where the left pane ends, outside both pane clips, so it can only be
    // drawn after they are restored.
    paintSeparator(painter, rowRect.left() + pane, rowRect);
}

} // namespace tandril
