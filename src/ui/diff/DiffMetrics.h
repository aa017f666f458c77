#pragma once

#include "model/DiffPresentation.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace tandril {

// The fixed geometry of the diff rows. Every row is one height, so the content height is known before
// any row is drawn and the rows in sight follow from the scroll offset alone.
struct DiffMetrics {
    static constexpr qreal rowHeight = 21.0;
    static constexpr qreal fontSize = 12.0;
    static constexpr qreal lineNumberFontSize = 11.0;
    static constexpr qreal lineNumberWidth = 45.0;
    static constexpr qreal lineNumberTrailingPadding = 6.0;
    static constexpr qreal gutterWidth = lineNumberWidth + lineNumberTrailingPadding;
    static constexpr qreal separatorWidth = 1.0;
    static constexpr qreal textPadding = 9.0;
    static constexpr qreal minimumSplitPaneWidth = 360.0;
    static constexpr qreal gutterOpacity = 0.72;
    static constexpr int tabWidth = 4;

    // Where the text starts within a unified row, and within one split pane, while the gutters keep their
    // usual width (a document's larger numbers widen them).
    static constexpr qreal unifiedTextStart = 2 * gutterWidth + separatorWidth + textPadding;
    static constexpr qreal splitTextStart = gutterWidth + separatorWidth + textPadding;

    // max((W − 1) × 0.5, 360): two panes and their separator fill a wide view exactly; a narrow one
    // scrolls sideways over two panes of 360.
    static qreal splitPaneWidth(qreal viewWidth) {
        return qMax((viewWidth - 1.0) * 0.5, minimumSplitPaneWidth);
    }
    static qreal splitRowWidth(qreal viewWidth) { return 2 * splitPaneWidth(viewWidth) + separatorWidth; }
    // The rows block, then the one-point rule that closes the last row.
    static qreal contentHeight(qint64 rowCount) { return rowHeight * qreal(rowCount) + 1.0; }

    // The half-open range of rows that a viewport at this offset shows, clamped to the document.
    static std::pair<qint64, qint64> visibleRows(qreal offset, qreal viewportHeight, qint64 rowCount);
};

// Which pane of a split row a line stands in.
enum class SplitSide { left, right };

struct SplitDiffPane {
    // The left pane numbers by the old file, the right pane by the new one: a context row shows its old
    // number on the left and its new number on the right.
    static std::optional<qint64> number(const std::optional<PresentedDiffLine>& line, SplitSide side);
    // The line without its "+", "-" or " " marker (a hunk header and a file's path whole); a single
    // space when empty.
    static QString text(const std::optional<PresentedDiffLine>& line);
};

struct UnifiedDiffRows {
    // The whole line with its marker; a single space when empty.
    static QString text(const PresentedDiffLine& line);
};

// Tabs become spaces up to the next stop, so that text, its measured width and the columns a
// selection counts agree.
QString expandedDiffText(const QString& text);
// The index into the original text of a column of its expanded form.
qsizetype originalDiffTextIndex(const QString& text, qsizetype expandedColumn);

} // namespace tandril
