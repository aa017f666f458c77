#pragma once

#include "ui/diff/DiffMetrics.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QFontMetricsF>
#include <QPixmap>

#include <optional>

namespace tandril {

// What both diff layouts share: a scroll area over rows of one fixed height that paints only the rows in
// sight, the window background below the last row and the rule that closes it, and a text selection
// within one column of text (the unified text, or one side of the split rows) with copy.
class DiffRowsView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit DiffRowsView(QWidget* parent = nullptr);

    virtual qint64 rowCount() const = 0;
    // The content the scroll bars range over: rows, rule and at least the viewport.
    QSize contentSize() const;
    // The rows that the last paint drew, half open.
    std::pair<qint64, qint64> paintedRows() const { return lastPaintedRows; }
    // Scrolls so that the row stands at the top, or as near to it as the rows below it allow.
    void scrollToRow(qint64 row);
    // A line-number gutter: its number frame, at least the usual one, and the padding after it.
    qreal lineNumberWidth() const { return numberWidth; }
    qreal gutterWidth() const { return numberWidth + DiffMetrics::lineNumberTrailingPadding; }

    bool hasSelection() const;
    QString selectedText() const;
    void selectAll();
    void clearSelection();
    void copy() const;

    static QFont textFont();
    static QFont lineNumberFont();
    static QColor rowBackground(DiffLineKind kind, const QPalette& palette);
    static QColor textColor(DiffLineKind kind, const QPalette& palette);

protected:
    // The text one side of a row shows, tabs not yet expanded; none where that side is empty.
    virtual std::optional<QString> sideText(qint64 row, int side) const = 0;
    virtual int sideCount() const = 0;
    virtual int sideAt(qreal contentX) const = 0;
    // Content x where a side's text starts.
    virtual qreal textOrigin(int side) const = 0;
    virtual qreal naturalContentWidth() const = 0;
    virtual void paintRow(QPainter& painter, qint64 row, const QRectF& rowRect) = 0;

    // One text cell: the expanded text at x, with the selection behind it.
    void paintText(QPainter& painter, qint64 row, int side, const QString& text, qreal x,
                   const QRectF& rowRect, const QColor& color, const QFont& font = textFont());
    void paintLineNumber(QPainter& painter, const QRectF& gutter, std::optional<qint64> value) const;
    // The row that names the file the rows below it belong to: a band across the whole row, closed by
    // a rule above it, with the file's symbol before its path at x.
    void paintFileRow(QPainter& painter, qint64 row, int side, const QString& path, qreal x,
                      const QRectF& rowRect);
    void paintSeparator(QPainter& painter, qreal x, const QRectF& rowRect) const;
    // Widens the gutters for the largest number these lines carry, so that no number is cut at the
    // gutter's leading edge (a file of a million lines and more).
    void fitLineNumbers(const QList<PresentedDiffLine>& lines);
    qreal measuredWidth(const QString& expanded) const;
    qreal viewWidth() const { return viewport()->width(); }
    void documentChanged();

    void paintEvent(QPaintEvent* event) override;
    // The focus ring and the selection's colour follow the focus.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

    QFontMetricsF textMetrics;

private:
    struct Position {
        qint64 row = 0;
        qsizetype column = 0;
        friend auto operator<=>(const Position&, const Position&) = default;
    };
    struct Selection {
        int side = 0;
        Position anchor;
        Position cursor;
        Position start() const { return qMin(anchor, cursor); }
        Position end() const { return qMax(anchor, cursor); }
    };

    Position positionAt(QPoint viewportPoint, int side) const;
    qsizetype columnAt(const QString& expanded, qreal x) const;
    void updateScrollBars();

    std::optional<Selection> selection;
    // The file rows' symbol, drawn once for the palette.
    QPixmap fileSymbol;
    std::pair<qint64, qint64> lastPaintedRows{0, 0};
    qreal numberWidth = DiffMetrics::lineNumberWidth;
};

} // namespace tandril
