#pragma once

#include "backends/RepositoryBackend.h"

namespace tandril::GitBackend {

// Git's side of RepositoryBackend: each operation is the GitBackend function of that name.
const RepositoryBackend& repositoryBackend();

} // namespace tandril::GitBackend
