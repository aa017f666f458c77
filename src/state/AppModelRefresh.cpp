#include "state/AppModel.h"

#include "backends/ChildProcess.h"
#include "backends/RepositoryBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace tandril {

// Cleaning drops a trailing slash, which would otherwise give an empty file name: "/work/app/"
// yields "app". The root "/" has no file name even then, so the cleaned path itself is returned.
QString AppModel::folderName(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).fileName();
    return name.isEmpty() ? clean : name;
}

void AppModel::refresh() {
    if (!selectedRepositoryValue)
        return;
    const Repository repository = *selectedRepositoryValue;
    const QPointer<AppModel> model(this);
    const RefreshOrder::Number number = refreshOrder.start();
    performOperation(
        QStringLiteral("Refreshing ") + folderName(repository.path), true,
        [repository, reuse = snapshotReuse] { return refreshWork(repository.path, repository.kind, *reuse); },
        [model, repository, number](const RepositorySnapshot& snapshot) {
            // Only a result that passes the stale test counts as applied for the order.
            if (model && model->isSelected(repository) && model->refreshOrder.admit(repository, number))
                model->applySnapshot(snapshot, repository);
        },
        [model, repository, number](FailureReport& failure) {
            // A failure that ends after a newer refresh was applied says nothing about what that one showed.
            if (model)
                model->refreshFailed(repository, failure, model->refreshOrder.admit(repository, number));
        });
}

void AppModel::refreshOnActivation() {
    if (!selectedRepositoryValue || isBusyValue)
        return;
    const std::optional<ReadFailure> failure = selectedReadFailure();
    if (failure && failure->timedOut)
        return;
    refresh();
}

RepositorySnapshot AppModel::refreshWork(const QString& repositoryPath, RepositoryKind kind,
                                         SnapshotReuse& reuse) {
    // A refresh that cannot finish (a FIFO where the tool reads an ignore file) ends with an alert.
    const ChildProcess::ReadingTimeLimit limit;
    return RepositoryBackend::of(kind).loadSnapshot(repositoryPath, reuse);
}

void AppModel::applySnapshot(const RepositorySnapshot& snapshot, const Repository& repository) {
    if (!isSelected(repository))
        return;
    setIsSwitchingRepository(false);
    if (readFailuresValue.contains(repository.path)) {
        QMap<QString, ReadFailure> failures = readFailuresValue;
        failures.remove(repository.path);
        setReadFailures(std::move(failures));
    }
    publishSnapshot(snapshot);
    keepTickedFiles();
    keepListSelection();
    selectFileAfterRefresh(repository);
    selectChangesetAfterRefresh();
}

template <typename T>
void AppModel::publishIfChanged(const T& shown, T value, void (AppModel::*setter)(T)) {
    if (!(shown == value))
        (this->*setter)(std::move(value));
}

void AppModel::publishSnapshot(const RepositorySnapshot& snapshot) {
    publishIfChanged(filesValue, snapshot.files, &AppModel::setFiles);
    publishIfChanged(historyValue, snapshot.history, &AppModel::setHistory);
    publishIfChanged(bookmarksValue, snapshot.bookmarks, &AppModel::setBookmarks);
    publishIfChanged(branchValue, snapshot.branch, &AppModel::setBranch);
    publishIfChanged(activeBookmarkValue, snapshot.activeBookmark, &AppModel::setActiveBookmark);
    publishIfChanged(remotePathsValue, snapshot.paths, &AppModel::setRemotePaths);
    publishIfChanged(defaultBranchValue, snapshot.defaultBranch, &AppModel::setDefaultBranch);
    publishIfChanged(currentBranchIsPublishedValue, snapshot.currentBranchIsPublished,
                     &AppModel::setCurrentBranchIsPublished);
    // The ticks follow at once (keepTickedFiles).
    publishIfChanged(mergeCommitPathsValue, snapshot.mergeCommitPaths, &AppModel::setMergeCommitPaths);
}

void AppModel::keepTickedFiles() {
    QSet<QString> changedPaths;
    for (const WorkingFile& file : filesValue)
        changedPaths.insert(file.path);
    // Every changed file is ticked when none of the ticked ones is left: after a switch, on first load,
    // and after a commit of everything ticked.
    QSet<QString> ticked = selectedFilePathsValue & changedPaths;
    QSet<QString> kept = ticked.isEmpty() ? changedPaths : ticked;
    // As the setter stores it.
    kept.unite(mergeCommitPathsValue);
    publishIfChanged(selectedFilePathsValue, std::move(kept), &AppModel::setSelectedFilePaths);
}

void AppModel::keepListSelection() {
    QSet<QString> listedPaths;
    for (const WorkingFile& file : selectedChangeFilesValue)
        listedPaths.insert(file.path);
    QSet<WorkingFile> listed;
    for (const WorkingFile& file : filesValue) {
        if (listedPaths.contains(file.path))
            listed.insert(file);
    }
    publishIfChanged(selectedChangeFilesValue, std::move(listed), &AppModel::assignSelectedChangeFiles);
}

void AppModel::selectFileAfterRefresh(const Repository& repository) {
    // The remembered file counts only when nothing was selected; a selected file that is still changed
    // stays selected.
    const std::optional<QString> target = selectedFileValue ? std::optional<QString>(selectedFileValue->path)
                                                            : rememberedSelectedFile(repository);
    const auto match = std::find_if(filesValue.cbegin(), filesValue.cend(),
                                    [&](const WorkingFile& file) { return target && file.path == *target; });
    if (match != filesValue.cend()) {
        const WorkingFile entry = *match;
        publishIfChanged(selectedFileValue, std::optional<WorkingFile>(entry), &AppModel::setSelectedFile);
        if (selectedChangeFilesValue.isEmpty())
            assignSelectedChangeFiles({entry});
        if (tabValue == WorkspaceTab::changes)
            selectFile(entry);
        return;
    }
    const std::optional<WorkingFile> first =
        filesValue.isEmpty() ? std::nullopt : std::optional<WorkingFile>(filesValue.first());
    publishIfChanged(selectedFileValue, first, &AppModel::setSelectedFile);
    if (tabValue != WorkspaceTab::changes)
        return;
    if (first) {
        if (selectedChangeFilesValue.isEmpty())
            assignSelectedChangeFiles({*first});
        selectFile(*first);
    } else {
        // Nothing is changed any more: no diff, no previewed picture, no load still on its way.
        clearWorkingFilePane();
    }
}

void AppModel::selectChangesetAfterRefresh() {
    const std::optional<Changeset> shown = selectedChangesetValue;
    std::optional<Changeset> entry;
    if (selectedChangesetValue) {
        const QString node = selectedChangesetValue->node;
        const auto same = std::find_if(historyValue.cbegin(), historyValue.cend(),
                                       [&](const Changeset& changeset) { return changeset.node == node; });
        if (same != historyValue.cend())
            entry = *same;
    }
    if (!entry && !historyValue.isEmpty())
        entry = historyValue.first();
    publishIfChanged(selectedChangesetValue, entry, &AppModel::setSelectedChangeset);

    // An entry that is just as it was has the same changed files and diffs: those shown stay, and so does
    // the file the user chose among them.
    const bool sameEntryShown = entry && shown == entry && !changesetFilesValue.isEmpty();
    if (tabValue == WorkspaceTab::history && selectedChangesetValue && !sameEntryShown)
        selectChangeset(*selectedChangesetValue);
}

void AppModel::refreshFailed(const Repository& repository, FailureReport& failure, bool newest) {
    // Recorded before the loading state ends, so that the tabs go from loading straight to the failure.
    if (!failure.cancelled && newest) {
        recordReadFailure(repository, failure);
        // What an earlier read published is no longer known to be true: no stale count, ticks or diff
        // beside the failure.
        if (isSelected(repository))
            clearRepositoryState();
    }
    if (isSelected(repository))
        setIsSwitchingRepository(false);
}

void AppModel::recordReadFailure(const Repository& repository, FailureReport& failure) {
    // One look at the folder, only after a failure: a vanished folder is what the sidebar row names.
    const ReadFailure read{failure.message, !QFileInfo(repository.path).isDir(), failure.timedOut};
    const auto known = readFailuresValue.constFind(repository.path);
    if (known != readFailuresValue.constEnd() && *known == read) {
        // Nothing changed since the user was told: the tabs still say it, an alert at every activation
        // would only be in the way.
        failure.alreadyAlerted = true;
        return;
    }
    QMap<QString, ReadFailure> failures = readFailuresValue;
    failures.insert(repository.path, read);
    setReadFailures(std::move(failures));
}

} // namespace tandril
