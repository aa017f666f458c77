#pragma once

#include "ui/diff/DiffRowsView.h"

#include <QList>

namespace tandril {

// One column: old and new line-number gutters, a separator and the line with its marker. Rows grow to
// their text, and the view scrolls sideways to show a long line.
class UnifiedDiff : public DiffRowsView {
    Q_OBJECT

public:
    explicit UnifiedDiff(QWidget* parent = nullptr);

    // Shares the list (no copy of its rows).
    void setLines(const QList<PresentedDiffLine>& lines);
    const QList<PresentedDiffLine>& lines() const { return rowLines; }
    qint64 rowCount() const override { return rowLines.size(); }
    // Where the text starts within a row: after both gutters and their separator.
    qreal textStart() const {
        return 2 * gutterWidth() + DiffMetrics::separatorWidth + DiffMetrics::textPadding;
    }

protected:
    std::optional<QString> sideText(qint64 row, int side) const override;
    int sideCount() const override { return 1; }
    int sideAt(qreal) const override { return 0; }
    qreal textOrigin(int) const override { return textStart(); }
    qreal naturalContentWidth() const override;
    void paintRow(QPainter& painter, qint64 row, const QRectF& rowRect) override;

private:
    QList<PresentedDiffLine> rowLines;
    // Like a lazily built stack, the rows are as wide as the widest row drawn so far.
    qreal widestText = 0;
};

} // namespace tandril
