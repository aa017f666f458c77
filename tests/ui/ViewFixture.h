#pragma once

#include "model/DiffPresentation.h"
#include "platform/UserDefaults.h"
#include "state/AppModel.h"
#include "support/ModelFixture.h"

#include <QTemporaryDir>

#include <memory>

namespace tandril {

// A model over the sealed services of the state tests (defaults store in a temporary folder, desktop
// fakes), for views to observe.
struct ViewFixture {
    test::SealedServices sealed;
    std::shared_ptr<UserDefaults> defaults = sealed.services().defaults;
    AppModel model{sealed.services()};
};

inline PresentedDiffLine diffLine(qint64 id, DiffLineKind kind, const QString& text,
                                  std::optional<qint64> oldLine = std::nullopt,
                                  std::optional<qint64> newLine = std::nullopt) {
    return {id, text, oldLine, newLine, kind};
}

// A long document of context rows, with both layouts filled, as the presentation would make it.
inline PresentedDiffDocument longDocument(qint64 rows) {
    PresentedDiffDocument document;
    document.text = QStringLiteral("@@ -1 +1 @@\n");
    document.unifiedLines.reserve(rows);
    document.splitLines.reserve(rows);
    const QString text = QStringLiteral(" context line of a long generated document");
    for (qint64 row = 0; row < rows; ++row) {
        PresentedDiffLine line = diffLine(row, DiffLineKind::context, text, row + 1, row + 1);
        document.unifiedLines.append(line);
        document.splitLines.append({row, row, row, false});
    }
    return document;
}

} // namespace tandril
