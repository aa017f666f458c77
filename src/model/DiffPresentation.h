#pragma once

#include "model/Repository.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <utility>

namespace tandril {

// A file row names the file that the rows after it belong to.
enum class DiffLineKind { hunk, context, addition, deletion, file };

// Which diffs get file rows. A view that shows one file's diff names the file in its title, so only a diff
// of several files needs them there; a comparison names no file in its title, so every file gets one.
enum class DiffFileRows { whenSeveral, always };

// The text of one row: a stretch of the diff's text, which every row shares (a counted reference, no copy
// and no allocation of its own), or a text of its own, such as a file row's path. A diff of a million lines
// thus costs its text once, and the text goes when the last row that shows a part of it goes.
class DiffRowText {
public:
    DiffRowText() = default;
    DiffRowText(QString own)
        : whole(std::move(own))
        , length(whole.size()) {}
    DiffRowText(const QString& text, qsizetype start, qsizetype size)
        : whole(text)
        , start(start)
        , length(size) {}

    QStringView view() const { return QStringView(whole).sliced(start, length); }
    QString toString() const { return view().toString(); }
    qsizetype size() const { return length; }
    bool isEmpty() const { return length == 0; }

    // The same characters, wherever they are kept.
    friend bool operator==(const DiffRowText& left, const DiffRowText& right) {
        return left.view() == right.view();
    }

private:
    QString whole;
    qsizetype start = 0;
    qsizetype length = 0;
};

// One row of the unified layout. id is the line's index in the diff text, counted over every line,
// including those that give no row. A file row's id is that of its "diff" line, and its text is the
// file's path (a rename's "old → new"), not the line itself; it has no numbers.
struct PresentedDiffLine {
    qint64 id = 0;
    DiffRowText text;
    std::optional<qint64> oldLine;
    std::optional<qint64> newLine;
    DiffLineKind kind = DiffLineKind::context;

    friend bool operator==(const PresentedDiffLine&, const PresentedDiffLine&) = default;
};

// One row of the side-by-side layout. Its sides are positions in the document's unified rows, so the
// split layout costs a few bytes a row and no copy of them. A file row stands on both sides.
struct SplitDiffLine {
    qint64 id = 0;
    std::optional<qsizetype> left;
    std::optional<qsizetype> right;
    bool isHeader = false;

    friend bool operator==(const SplitDiffLine&, const SplitDiffLine&) = default;
};

// A diff prepared for display. Any text gives a document; text that is no diff simply has no rows.
struct PresentedDiffDocument {
    QString text;
    QList<PresentedDiffLine> unifiedLines;
    QList<SplitDiffLine> splitLines;
    // The files the diff names, one for each of its "diff" lines, in its order: the path (a rename's or a
    // copy's new one) and added, removed or else modified, as its header lines say.
    QList<WorkingFile> files;

    PresentedDiffDocument() = default;
    explicit PresentedDiffDocument(const QString& text, DiffFileRows fileRows = DiffFileRows::whenSeveral);

    // The document of the empty text, made once for the process.
    static const PresentedDiffDocument& empty();

    // "@@ -old[,count] +new[,count] @@", made once for the process. Groups 1 and 3 are the starts, 2 and
    // 4 the counts, which a hunk header may leave out.
    static const QRegularExpression& hunkHeaderExpression();

    // The first old and new line numbers of a hunk header; nothing for any other line, and for a start
    // that does not fit 64 bits.
    static std::optional<std::pair<qint64, qint64>> hunkStart(QStringView line);

    static QList<PresentedDiffLine> makeUnifiedLines(const QString& text,
                                                     DiffFileRows fileRows = DiffFileRows::whenSeveral);
    static QList<SplitDiffLine> makeSplitLines(const QList<PresentedDiffLine>& lines);

    // The unified row that one side of a split row shows, if any.
    static std::optional<PresentedDiffLine> side(const QList<PresentedDiffLine>& lines,
                                                 const std::optional<qsizetype>& position) {
        if (!position)
            return std::nullopt;
        return lines.at(*position);
    }

    friend bool operator==(const PresentedDiffDocument&, const PresentedDiffDocument&) = default;
};

} // namespace tandril
