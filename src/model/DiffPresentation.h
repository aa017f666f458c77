#pragma once

// Stand-in until the diff presentation lands; replaced by the real header on merge.

#include <QList>
#include <QString>

#include <optional>

namespace tandril {

enum class DiffLineKind { hunk, context, addition, deletion };

struct PresentedDiffLine {
    qint64 id = 0;
    QString text;
    std::optional<qint64> oldLine;
    std::optional<qint64> newLine;
    DiffLineKind kind = DiffLineKind::context;

    friend bool operator==(const PresentedDiffLine&, const PresentedDiffLine&) = default;
};

struct SplitDiffLine {
    qint64 id = 0;
    std::optional<PresentedDiffLine> left;
    std::optional<PresentedDiffLine> right;
    bool isHeader = false;

    friend bool operator==(const SplitDiffLine&, const SplitDiffLine&) = default;
};

struct PresentedDiffDocument {
    QString text;
    QList<PresentedDiffLine> unifiedLines;
    QList<SplitDiffLine> splitLines;

    PresentedDiffDocument() = default;
    explicit PresentedDiffDocument(const QString& diffText)
        : text(diffText) {}
    static const PresentedDiffDocument& empty() {
        static const PresentedDiffDocument document;
        return document;
    }
    friend bool operator==(const PresentedDiffDocument&, const PresentedDiffDocument&) = default;
};

} // namespace tandril
