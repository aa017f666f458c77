#pragma once

#include "ui/diff/DiffRowsView.h"

#include <QList>

namespace tandril {

// Side by side: the old file on the left, the new file on the right, each pane with its own gutter.
// Panes share the view's width (at least 360 points each) and cut a long line at their edge.
class SplitDiff : public DiffRowsView {
    Q_OBJECT

public:
    explicit SplitDiff(QWidget* parent = nullptr);

    // Shares the lists (no copy of their rows): the split rows and the unified rows their sides name.
    void setRows(const QList<SplitDiffLine>& rows, const QList<PresentedDiffLine>& lines);
    const QList<SplitDiffLine>& rows() const { return splitRows; }
    qint64 rowCount() const override { return splitRows.size(); }
    qreal paneWidth() const { return DiffMetrics::splitPaneWidth(viewWidth()); }
    // Where the text starts within a pane: after its gutter and the separator.
    qreal textStart() const { return gutterWidth() + DiffMetrics::separatorWidth + DiffMetrics::textPadding; }

protected:
    std::optional<QString> sideText(qint64 row, int side) const override;
    int sideCount() const override { return 2; }
    int sideAt(qreal contentX) const override;
    qreal textOrigin(int side) const override;
    qreal naturalContentWidth() const override { return DiffMetrics::splitRowWidth(viewWidth()); }
    void paintRow(QPainter& painter, qint64 row, const QRectF& rowRect) override;

private:
    std::optional<PresentedDiffLine> line(qint64 row, int side) const;

    QList<SplitDiffLine> splitRows;
    QList<PresentedDiffLine> unifiedLines;
};

} // namespace tandril
