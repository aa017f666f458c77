#include "backends/git/GitSnapshot.h"

#include "backends/git/GitBranches.h"
#include "backends/git/GitHistory.h"
#include "backends/git/GitRunner.h"
#include "backends/git/GitStatus.h"

namespace tandril::GitBackend {

RepositorySnapshot loadSnapshot(const QString& path) {
    constexpr int historyLimit = 250;
    RepositorySnapshot snapshot;
    snapshot.files = parseStatus(run(statusArguments(), path).stdout);
    snapshot.bookmarks = loadBranches(path);
    snapshot.branch = currentBranch(path);
    snapshot.history = loadHistory(path, historyLimit);
    snapshot.paths = loadRemotes(path);
    snapshot.activeBookmark = firstActiveBookmark(snapshot.bookmarks);
    snapshot.defaultBranch = defaultBranch(path, snapshot.bookmarks, snapshot.branch);
    snapshot.currentBranchIsPublished = isCurrentBranchPublished(path);
    return snapshot;
}

} // namespace tandril::GitBackend
