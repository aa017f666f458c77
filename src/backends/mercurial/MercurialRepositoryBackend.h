#pragma once

#include "backends/RepositoryBackend.h"

namespace tandril::MercurialBackend {

// Mercurial's side of RepositoryBackend: each operation is the MercurialBackend function that does it
// (a branch of the interface is a bookmark here).
const RepositoryBackend& repositoryBackend();

// The selected repository's path when it is Mercurial's, else none (see RepositoryBackend).
void repositorySelected(const std::optional<QString>& repositoryPath);

} // namespace tandril::MercurialBackend
