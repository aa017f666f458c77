#pragma once

#include "model/DiffPresentation.h"
#include "platform/UserDefaults.h"
#include "state/AppModel.h"

#include <QTemporaryDir>

#include <memory>

namespace tandril {

inline AppServices servicesWith(std::shared_ptr<UserDefaults> defaults) {
    AppServices services;
    services.defaults = std::move(defaults);
    return services;
}

// A model over a sealed defaults store in a temporary folder, for views to observe.
struct ViewFixture {
    QTemporaryDir folder;
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(folder.filePath(QStringLiteral("defaults.ini")));
    AppModel model{servicesWith(defaults)};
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
        document.splitLines.append({row, line, line, false});
    }
    return document;
}

} // namespace tandril
