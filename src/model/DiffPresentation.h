#pragma once

// Stand-in until the diff presentation lands; replaced by the real header on merge.

#include <QList>
#include <QString>

namespace tandril {

struct PresentedDiffDocument {
    QString text;

    PresentedDiffDocument() = default;
    explicit PresentedDiffDocument(const QString& diffText) : text(diffText) {}
    static const PresentedDiffDocument& empty()
    {
        static const PresentedDiffDocument document;
        return document;
    }
    friend bool operator==(const PresentedDiffDocument&, const PresentedDiffDocument&) = default;
};

} // namespace tandril
