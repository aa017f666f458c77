#pragma once

#include "backends/RepositoryBackend.h"

namespace tandril::MercurialBackend {

// Mercurial's side of RepositoryBackend: each operation is the MercurialBackend function that does it
// (a branch of the interface is a bookmark here).
const RepositoryBackend& repositoryBackend();

} // namespace tandril::MercurialBackend
