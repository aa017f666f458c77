/*
 * Does the arithmetic behind the diff rows: which rows are in sight, what number and text a line
 * shows, and how columns map between text with tabs and its expanded form. The last two functions
 * must follow the same tab rule, or copied text would differ from what was highlighted.
 */
#include "ui/diff/DiffMetrics.h"

#include <cmath>

namespace tandril {

std::pair<qint64, qint64> DiffMetrics::visibleRows(qreal offset, qreal viewportHeight, qint64 rowCount) {
    // Offset 50 and height 100 give floor(50 / 21) = 2 and ceil(150 / 21) = 8, so rows 2 to 7,
    // with those cut by an edge included.
    const qint64 first = qBound<qint64>(0, qint64(std::floor(qMax(0.0, offset) / rowHeight)), rowCount);
    const qint64 last =
        qBound<qint64>(first, qint64(std::ceil((qMax(0.0, offset) + viewportHeight) / rowHeight)), rowCount);
    return {first, last};
}

std::optional<qint64> SplitDiffPane::number(const std::optional<PresentedDiffLine>& line, SplitSide side) {
    if (!line)
        return std::nullopt;
    // A line with no number for this side falls back to its other one.
    if (side == SplitSide::left)
        return line->oldLine ? line->oldLine : line->newLine;
    return line->newLine ? line->newLine : line->oldLine;
}

QString SplitDiffPane::text(const std::optional<PresentedDiffLine>& line) {
    if (!line)
        return QStringLiteral(" ");
    const bool whole = line->kind == DiffLineKind::hunk || line->kind == DiffLineKind::file;
    const QStringView shown = whole ? line->text.view() : line->text.view().mid(1);
    return shown.isEmpty() ? QStringLiteral(" ") : shown.toString();
}

QString UnifiedDiffRows::text(const PresentedDiffLine& line) {
    return line.text.isEmpty() ? QStringLiteral(" ") : line.text.toString();
}

QString expandedDiffText(const QString& text) {
    if (!text.contains(QLatin1Char('\t')))
        return text;
    QString expanded;
    expanded.reserve(text.size() + 16);
    for (QChar character : text) {
        if (character == QLatin1Char('\t'))
            expanded.append(
                QString(DiffMetrics::tabWidth - expanded.size() % DiffMetrics::tabWidth, QLatin1Char(' ')));
        else
            expanded.append(character);
    }
    return expanded;
}

qsizetype originalDiffTextIndex(const QString& text, qsizetype expandedColumn) {
    qsizetype column = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const qsizetype next = text.at(index) == QLatin1Char('\t')
                                   ? column + DiffMetrics::tabWidth - column % DiffMetrics::tabWidth
                                   : column + 1;
        // A column inside a tab maps past it. In "a\tb" the tab covers columns 1 to 3: column 1
        // gives index 1, columns 2 and 3 give index 2, as does column 4.
        if (expandedColumn < next)
            return expandedColumn == column ? index : index + 1;
        column = next;
    }
    return text.size();
}

} // namespace tandril
