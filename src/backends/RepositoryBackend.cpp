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
    for (const RepositoryKind kind : allCases<RepositoryKind>()) {
        const bool ours = repository && repository->kind == kind;
        of(kind).selectionChanged(ours ? std::optional<QString>(repository->path) : std::nullopt);
    }
}

Repository RepositoryBackend::clone(const QString& source, const QString& destination) const {
    cloneInto(source, destination);
    return {repositoryRoot(destination), kind()};
}

} // namespace tandril
