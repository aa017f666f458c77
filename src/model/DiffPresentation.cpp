#include "model/DiffPresentation.h"

#include "model/Text.h"

#include <limits>

namespace tandril {
namespace {

constexpr qint64 largest = std::numeric_limits<qint64>::max();

struct HunkRange {
    qint64 oldStart = 0;
    qint64 oldCount = 1;
    qint64 newStart = 0;
    qint64 newCount = 1;
};

std::optional<HunkRange> hunkRange(QStringView line) {
    // Only a line that begins with "@@" can match; the rest of the diff never reaches the expression.
    if (!line.startsWith(QLatin1String("@@")))
        return std::nullopt;
    const QRegularExpressionMatch match = PresentedDiffDocument::hunkHeaderExpression().match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<qint64> oldStart = parseInteger(match.capturedView(1));
    const std::optional<qint64> newStart = parseInteger(match.capturedView(3));
    if (!oldStart || !newStart)
        return std::nullopt;
    // A count left out is 1; one too large for 64 bits lets the hunk run until the next header.
    const auto count = [&match](int group) {
        return match.hasCaptured(group) ? parseInteger(match.capturedView(group)).value_or(largest) : 1;
    };
    return HunkRange{*oldStart, count(2), *newStart, count(4)};
}

// Counters stop at the largest value rather than overflow; no shown number depends on it.
void advance(std::optional<qint64>& counter) {
    if (counter && *counter < largest)
        ++*counter;
}

void consume(qint64& remaining) {
    if (remaining > 0)
        --remaining;
}

} // namespace

PresentedDiffDocument::PresentedDiffDocument(const QString& text)
    : text(text)
    , unifiedLines(makeUnifiedLines(text))
    , splitLines(makeSplitLines(unifiedLines)) {}

const PresentedDiffDocument& PresentedDiffDocument::empty() {
    static const PresentedDiffDocument document{QString()};
    return document;
}

const QRegularExpression& PresentedDiffDocument::hunkHeaderExpression() {
    // Unicode white space, as the tools' own readers accept; a digit outside ASCII matches but does not
    // convert, so such a line is no header.
    static const QRegularExpression expression = [] {
        QRegularExpression compiled(
            QStringLiteral("^@@\\s+-(\\d+)(?:,(\\d+))?\\s+\\+(\\d+)(?:,(\\d+))?\\s+@@"),
            QRegularExpression::UseUnicodePropertiesOption);
        if (!compiled.isValid())
            qFatal("the hunk header expression does not compile");
        compiled.optimize();
        return compiled;
    }();
    return expression;
}

std::optional<std::pair<qint64, qint64>> PresentedDiffDocument::hunkStart(QStringView line) {
    const std::optional<HunkRange> range = hunkRange(line);
    if (!range)
        return std::nullopt;
    return std::pair{range->oldStart, range->newStart};
}

QList<PresentedDiffLine> PresentedDiffDocument::makeUnifiedLines(const QString& text) {
    QList<PresentedDiffLine> rows;
    rows.reserve(text.count(QLatin1Char('\n')) + 1);

    std::optional<qint64> oldLine;
    std::optional<qint64> newLine;
    // The lines the current hunk header still promises. While either is left, a line that begins with
    // "---" or "+++" is a removed "--…" or an added "++…", not a file header.
    qint64 oldRemaining = 0;
    qint64 newRemaining = 0;

    qint64 index = 0;
    for (qsizetype start = 0; start <= text.size(); ++index) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).sliced(start, end - start);
        start = end + 1;
        const bool inHunk = oldRemaining > 0 || newRemaining > 0;

        if (const std::optional<HunkRange> range = hunkRange(line)) {
            oldLine = range->oldStart;
            newLine = range->newStart;
            oldRemaining = range->oldCount;
            newRemaining = range->newCount;
            rows.append({index, line.toString(), std::nullopt, std::nullopt, DiffLineKind::hunk});
        } else if (line.startsWith(QLatin1Char('+')) && (inHunk || !line.startsWith(QLatin1String("+++")))) {
            rows.append({index, line.toString(), std::nullopt, newLine, DiffLineKind::addition});
            advance(newLine);
            consume(newRemaining);
        } else if (line.startsWith(QLatin1Char('-')) && (inHunk || !line.startsWith(QLatin1String("---")))) {
            rows.append({index, line.toString(), oldLine, std::nullopt, DiffLineKind::deletion});
            advance(oldLine);
            consume(oldRemaining);
        } else if (line.startsWith(QLatin1Char(' '))) {
            if (oldLine && newLine) {
                rows.append({index, line.toString(), oldLine, newLine, DiffLineKind::context});
                advance(oldLine);
                advance(newLine);
            }
            consume(oldRemaining);
            consume(newRemaining);
        }
    }
    return rows;
}

QList<SplitDiffLine> PresentedDiffDocument::makeSplitLines(const QList<PresentedDiffLine>& lines) {
    QList<SplitDiffLine> rows;
    rows.reserve(lines.size());
    const auto add = [&rows](const PresentedDiffLine* left, const PresentedDiffLine* right, bool isHeader) {
        SplitDiffLine row;
        row.id = rows.size();
        if (left)
            row.left = *left;
        if (right)
            row.right = *right;
        row.isHeader = isHeader;
        rows.append(std::move(row));
    };

    for (qsizetype i = 0; i < lines.size();) {
        const PresentedDiffLine& line = lines[i];
        if (line.kind == DiffLineKind::addition) {
            add(nullptr, &line, false);
            ++i;
        } else if (line.kind != DiffLineKind::deletion) {
            add(&line, &line, line.kind == DiffLineKind::hunk);
            ++i;
        } else {
            // A run of deletions pairs, in order, with the run of additions right after it.
            const qsizetype deletions = i;
            qsizetype additions = i;
            while (additions < lines.size() && lines[additions].kind == DiffLineKind::deletion)
                ++additions;
            qsizetype end = additions;
            while (end < lines.size() && lines[end].kind == DiffLineKind::addition)
                ++end;
            const qsizetype deletionCount = additions - deletions;
            const qsizetype additionCount = end - additions;
            for (qsizetype k = 0; k < std::max(deletionCount, additionCount); ++k)
                add(k < deletionCount ? &lines[deletions + k] : nullptr,
                    k < additionCount ? &lines[additions + k] : nullptr, false);
            i = end;
        }
    }
    return rows;
}

} // namespace tandril
