#pragma once

#include "model/Repository.h"

#include <QString>

namespace tandril {

// The word shown for a kind: "Mercurial" or "Git".
inline QString displayName(RepositoryKind kind) {
    return kind == RepositoryKind::git ? QStringLiteral("Git") : QStringLiteral("Mercurial");
}

} // namespace tandril
