/*
 * Picks the backend for a repository kind, tells Mercurial about the selection, and completes the
 * tool's own clone step with the resulting repository.
 */
#include "backends/RepositoryBackend.h"

#include "backends/git/GitRepositoryBackend.h"
#include "backends/mercurial/MercurialRepositoryBackend.h"

namespace tandril {

const RepositoryBackend& RepositoryBackend::of(RepositoryKind kind) {
    if (kind == RepositoryKind::git)
        return GitBackend::repositoryBackend();
    return MercurialBackend::repositoryBackend();
}

void RepositoryBackend::repositorySelected(const std::optional<Repository>& repository) {
    // A Git repository is passed on as none, like an empty selection.
    const bool mercurial = repository && repository->kind == RepositoryKind::mercurial;
    MercurialBackend::repositorySelected(mercurial ? std::optional<QString>(repository->path) : std::nullopt);
}

Repository RepositoryBackend::clone(const QString& source, const QString& destination) const {
    cloneInto(source, destination);
    // The root is looked up in the destination, so cloneInto must have finished first.
    return {repositoryRoot(destination), kind()};
}

} // namespace tandril
