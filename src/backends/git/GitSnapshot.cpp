/*
 * Fills one RepositorySnapshot by running git reads in a fixed order: status, branches, history,
 * remotes, then the values derived from them. Both loadSnapshot overloads go through
 * snapshotWithHistory and differ only in the function they pass for the history. One reads it
 * afresh each time; the other leaves it to reuse, which gets a way to compute the key and a way to
 * load. A failure thrown on the way leaves no snapshot.
 */
#include "backends/git/GitSnapshot.h"

#include "backends/git/GitBranches.h"
#include "backends/git/GitHistory.h"
#include "backends/git/GitRunner.h"
#include "backends/git/GitStatus.h"

namespace tandril::GitBackend {
namespace {

constexpr int historyLimit = 250;

RepositorySnapshot snapshotWithHistory(const QString& path,
                                       const std::function<QList<Changeset>()>& readHistory) {
    RepositorySnapshot snapshot;
    QSet<QString> staged;
    snapshot.files = parseStatus(runReadOnly(statusArguments(), path).stdout, &staged);
    // A merge's commit takes the whole index. Without anything staged there is nothing to ask.
    if (!staged.isEmpty() && isMergeInProgress(path))
        snapshot.mergeCommitPaths = std::move(staged);
    snapshot.bookmarks = loadBranches(path);
    snapshot.branch = currentBranch(path);
    snapshot.history = readHistory();
    snapshot.paths = loadRemotes(path);
    // Needs the bookmarks read above, as defaultBranch does along with the current branch.
    snapshot.activeBookmark = firstActiveBookmark(snapshot.bookmarks);
    snapshot.defaultBranch = defaultBranch(path, snapshot.bookmarks, snapshot.branch);
    snapshot.currentBranchIsPublished = isCurrentBranchPublished(path);
    return snapshot;
}

} // namespace

RepositorySnapshot loadSnapshot(const QString& path) {
    return snapshotWithHistory(path, [&] { return loadHistory(path, historyLimit); });
}

RepositorySnapshot loadSnapshot(const QString& path, SnapshotReuse& reuse) {
    return snapshotWithHistory(path, [&] {
        return reuse.history(
            path, [&] { return historyKey(path); },
            [&](const QByteArray& key) {
                HistoryRead read = readHistory(path, historyLimit);
                // Compared before the next line moves the history out of read.
                const bool agrees = agreesWithKey(read, key);
                return SnapshotReuse::Loaded{std::move(read.history), agrees};
            });
    });
}

} // namespace tandril::GitBackend
