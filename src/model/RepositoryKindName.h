#pragma once

#include "model/Repository.h"

#include <QString>

namespace tandril {

// The word shown for a kind, "Mercurial" or "Git", as source text: a view hands it to its own tr().
constexpr const char* displayNameText(RepositoryKind kind) {
    return kind == RepositoryKind::git ? "Git" : "Mercurial";
}

// The word shown for a kind: "Mercurial" or "Git".
inline QString displayName(RepositoryKind kind) {
    return QString::fromLatin1(displayNameText(kind));
}

} // namespace tandril
