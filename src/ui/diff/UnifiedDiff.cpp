/*
 * Paints the unified lines in one column and learns the content's width as it goes. Each painted
 * row may raise widestText, from which naturalContentWidth derives the width reported to the base
 * class, so long lines out of sight are not measured in advance.
 */
#include "ui/diff/UnifiedDiff.h"

#include <QPainter>

namespace tandril {

UnifiedDiff::UnifiedDiff(QWidget* parent)
    : DiffRowsView(parent) {}

void UnifiedDiff::setLines(const QList<PresentedDiffLine>& lines) {
    rowLines = lines;
    // The width belongs to the lines just replaced; kept, it would leave the new document
    // scrolling as far as the old one's longest line.
    widestText = 0;
    fitLineNumbers(rowLines);
    documentChanged();
}

std::optional<QString> UnifiedDiff::sideText(qint64 row, int) const {
    return UnifiedDiffRows::text(rowLines.at(row));
}

qreal UnifiedDiff::naturalContentWidth() const {
    // Before the first row is painted there is no width to report. After texts of 300 and 500 the
    // width is reckoned from 500, and a later one of 400 changes nothing.
    return widestText > 0 ? textStart() + widestText + DiffMetrics::textPadding : 0;
}

void UnifiedDiff::paintRow(QPainter& painter, qint64 row, const QRectF& rowRect) {
    const PresentedDiffLine& line = rowLines.at(row);
    const qreal left = rowRect.left();
    if (line.kind == DiffLineKind::file) {
        const QString path = line.text.toString();
        paintFileRow(painter, row, 0, path, left + textStart(), rowRect);
        // Measured with tabs expanded, as the text is drawn; the raw string would come out too
        // narrow. The early return is why this step stands here as well as at the end.
        widestText = qMax(widestText, measuredWidth(expandedDiffText(path)));
        return;
    }
    const QPalette& colors = palette();
    painter.fillRect(rowRect, rowBackground(line.kind, colors));
    paintLineNumber(painter, QRectF(left, rowRect.top(), gutterWidth(), rowRect.height()), line.oldLine);
    paintLineNumber(painter, QRectF(left + gutterWidth(), rowRect.top(), gutterWidth(), rowRect.height()),
                    line.newLine);
    paintSeparator(painter, left + 2 * gutterWidth(), rowRect);
    const QString text = UnifiedDiffRows::text(line);
    paintText(painter, row, 0, text, left + textStart(), rowRect, textColor(line.kind, colors));
    widestText = qMax(widestText, measuredWidth(expandedDiffText(text)));
}

} // namespace tandril
