/*
 * Holds the state the interface shows and announces each change to it. The setters hand their
 * value to assign(), which stores it, emits the field's own signal and then the general changed().
 * A few do more around that step: telling the backend, widening a selection, giving back memory or
 * saving the value. What outlives the process goes through platform.defaults, read in the
 * constructor and rememberedSelectedFile() and written by the save and remember methods and by
 * setCommitUsername().
 */
#include "state/AppModel.h"

#include "backends/RepositoryBackend.h"
#include "backends/SnapshotReuse.h"
#include "platform/FreedMemory.h"

namespace tandril {

AppModel::AppModel(AppServices services, QObject* parent)
    : QObject(parent)
    , platform(std::move(services))
    , snapshotReuse(std::make_shared<SnapshotReuse>())
    , branchValue(QStringLiteral("default"))
    , defaultBranchValue(QStringLiteral("default"))
    , currentBranchIsPublishedValue(true)
    , diffValue(PresentedDiffDocument::empty())
    , isLoadingDiffValue(false)
    , showDiffLoadingIndicatorValue(false)
    , tabValue(WorkspaceTab::changes)
    , isBusyValue(false)
    , isSwitchingRepositoryValue(false)
    , showCloneSheetValue(false)
    , showBookmarkSheetValue(false)
    , showRemoteSheetValue(false)
    , showAboutSheetValue(false)
    , commitUsernameValue(platform.defaults->string(commitUsernameKey).value_or(QString())) {
    // Runs last, when the fields above have their first values. The username was read through
    // platform, because services has already been moved from, and went straight into its field, so
    // loading it emits no signal and writes nothing back.
    startUp();
}

AppModel::~AppModel() {
    // Nothing may reach a child process of ours once the model is gone.
    for (const auto& task : {workingDiffTask, pendingDiffSelectionTask, diffLoadingIndicatorTask}) {
        if (task)
            task->cancel();
    }
}

// Stores before it emits, so a directly connected slot that reads the field finds the new value.
// There is no comparison with the old one: setting a tab that is already shown still emits
// tabChanged and changed. A slot may call a setter itself; that inner change is then stored and
// announced in full before the outer call goes on to its remaining signals.
template <typename T>
void AppModel::assign(T& field, T value, void (AppModel::*signal)()) {
    field = std::move(value);
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

void AppModel::setRepositories(QList<Repository> value) {
    assign(repositoriesValue, std::move(value), &AppModel::repositoriesChanged);
}

void AppModel::setRepositoryIcons(QMap<QString, QImage> value) {
    assign(repositoryIconsValue, std::move(value), &AppModel::repositoryIconsChanged);
}

void AppModel::setRepositoryFolders(QList<RepositoryFolder> value) {
    assign(repositoryFoldersValue, std::move(value), &AppModel::repositoryFoldersChanged);
}

void AppModel::setSidebarItems(QList<RepositorySidebarItem> value) {
    assign(sidebarItemsValue, std::move(value), &AppModel::sidebarItemsChanged);
}

void AppModel::setSelectedSidebarFolderID(std::optional<QUuid> value) {
    assign(selectedSidebarFolderIDValue, std::move(value), &AppModel::selectedSidebarFolderIDChanged);
}

void AppModel::setSelectedRepository(std::optional<Repository> value) {
    assign(selectedRepositoryValue, std::move(value), &AppModel::selectedRepositoryChanged);
}

// Use this rather than setSelectedRepository() when the backend has to learn of the change, since
// the plain setter tells only the model's listeners. Neither saves the choice; that is left to
// saveLastSelectedRepository().
void AppModel::changeSelectedRepository(std::optional<Repository> value) {
    // Before anything is run for the new one, so that its first commands find room.
    RepositoryBackend::repositorySelected(value);
    // The move comes last because repositorySelected() above still needs the value.
    setSelectedRepository(std::move(value));
}

void AppModel::setFiles(QList<WorkingFile> value) {
    assign(filesValue, std::move(value), &AppModel::filesChanged);
}

void AppModel::setHistory(QList<Changeset> value) {
    assign(historyValue, std::move(value), &AppModel::historyChanged);
}

void AppModel::setBookmarks(QList<Bookmark> value) {
    assign(bookmarksValue, std::move(value), &AppModel::bookmarksChanged);
}

void AppModel::setBranch(QString value) {
    assign(branchValue, std::move(value), &AppModel::branchChanged);
}

void AppModel::setActiveBookmark(std::optional<QString> value) {
    assign(activeBookmarkValue, std::move(value), &AppModel::activeBookmarkChanged);
}

void AppModel::setRemotePaths(QMap<QString, QString> value) {
    assign(remotePathsValue, std::move(value), &AppModel::remotePathsChanged);
}

void AppModel::setDefaultBranch(QString value) {
    assign(defaultBranchValue, std::move(value), &AppModel::defaultBranchChanged);
}

void AppModel::setCurrentBranchIsPublished(bool value) {
    assign(currentBranchIsPublishedValue, value, &AppModel::currentBranchIsPublishedChanged);
}

// Leaves the ticked paths as they are. The two sets are joined in setSelectedFilePaths(), so a
// selection takes in new merge paths when it is set after them.
void AppModel::setMergeCommitPaths(QSet<QString> value) {
    assign(mergeCommitPathsValue, std::move(value), &AppModel::mergeCommitPathsChanged);
}

void AppModel::setSelectedFile(std::optional<WorkingFile> value) {
    assign(selectedFileValue, std::move(value), &AppModel::selectedFileChanged);
}

void AppModel::assignSelectedChangeFiles(QSet<WorkingFile> value) {
    assign(selectedChangeFilesValue, std::move(value), &AppModel::selectedChangeFilesChanged);
}

void AppModel::setSelectedChangeset(std::optional<Changeset> value) {
    assign(selectedChangesetValue, std::move(value), &AppModel::selectedChangesetChanged);
}

void AppModel::setChangesetFiles(QList<WorkingFile> value) {
    assign(changesetFilesValue, std::move(value), &AppModel::changesetFilesChanged);
}

void AppModel::setSelectedChangesetFile(std::optional<WorkingFile> value) {
    assign(selectedChangesetFileValue, std::move(value), &AppModel::selectedChangesetFileChanged);
}

// With merge paths {b}, setting {a} stores {a, b}, and setting an empty set stores {b}. Listeners
// may therefore read more paths than the caller passed.
void AppModel::setSelectedFilePaths(QSet<QString> value) {
    // What a merge's commit takes whatever is ticked stays ticked, so that the ticks and the count say
    // what the commit records.
    value.unite(mergeCommitPathsValue);
    assign(selectedFilePathsValue, std::move(value), &AppModel::selectedFilePathsChanged);
}

void AppModel::setDiff(PresentedDiffDocument value) {
    // Worked out before assign(), which overwrites the old text and takes the new one. If both
    // documents share one text buffer, replacing the old one frees nothing, so setting the same
    // large document again does not count as a release.
    const bool releasesLarge = diffValue.text.size() >= largeDiff && !diffValue.text.isSharedWith(value.text);
    // Every view hands its share back as it takes the new document, so the old one is gone once this
    // returns.
    assign(diffValue, std::move(value), &AppModel::diffChanged);
    // Has to follow assign(), because the old text is still held by the model and its views until
    // the signals have been delivered.
    if (releasesLarge)
        FreedMemory::returnToSystem();
}

void AppModel::setPreviewImage(std::optional<ShownPicture> value) {
    assign(previewImageValue, std::move(value), &AppModel::previewImageChanged);
}

void AppModel::setIsLoadingDiff(bool value) {
    assign(isLoadingDiffValue, value, &AppModel::isLoadingDiffChanged);
}

void AppModel::setShowDiffLoadingIndicator(bool value) {
    assign(showDiffLoadingIndicatorValue, value, &AppModel::showDiffLoadingIndicatorChanged);
}

void AppModel::setTab(WorkspaceTab value) {
    assign(tabValue, value, &AppModel::tabChanged);
}

void AppModel::setCommitSummary(QString value) {
    assign(commitSummaryValue, std::move(value), &AppModel::commitSummaryChanged);
}

void AppModel::setCommitDescription(QString value) {
    assign(commitDescriptionValue, std::move(value), &AppModel::commitDescriptionChanged);
}

void AppModel::setIsBusy(bool value) {
    assign(isBusyValue, value, &AppModel::isBusyChanged);
}

void AppModel::setIsSwitchingRepository(bool value) {
    assign(isSwitchingRepositoryValue, value, &AppModel::isSwitchingRepositoryChanged);
}

void AppModel::setActivity(QString value) {
    assign(activityValue, std::move(value), &AppModel::activityChanged);
}

void AppModel::setReadFailures(QMap<QString, ReadFailure> value) {
    assign(readFailuresValue, std::move(value), &AppModel::readFailuresChanged);
}

// Failures are kept by repository path, so the answer follows the selection without being stored
// for it. Having no repository selected and having no failure for the selected one both give no
// value.
std::optional<ReadFailure> AppModel::selectedReadFailure() const {
    if (!selectedRepositoryValue)
        return std::nullopt;
    const auto entry = readFailuresValue.constFind(selectedRepositoryValue->path);
    return entry == readFailuresValue.constEnd() ? std::nullopt : std::optional<ReadFailure>(*entry);
}

void AppModel::setPresentedError(std::optional<PresentedError> value) {
    assign(presentedErrorValue, std::move(value), &AppModel::presentedErrorChanged);
}

void AppModel::setShowCloneSheet(bool value) {
    assign(showCloneSheetValue, value, &AppModel::showCloneSheetChanged);
}

void AppModel::setShowBookmarkSheet(bool value) {
    assign(showBookmarkSheetValue, value, &AppModel::showBookmarkSheetChanged);
}

void AppModel::setShowRemoteSheet(bool value) {
    assign(showRemoteSheetValue, value, &AppModel::showRemoteSheetChanged);
}

void AppModel::setShowAboutSheet(bool value) {
    assign(showAboutSheetValue, value, &AppModel::showAboutSheetChanged);
}

void AppModel::setCommitUsername(QString value) {
    assign(commitUsernameValue, std::move(value), &AppModel::commitUsernameChanged);
    // Saved after the signals, from the field and not from the parameter, which has been moved
    // from. If a listener changes the name from "a" to "b" meanwhile, the inner call saves "b" and
    // this one saves "b" again, so the older name does not win.
    commitUsernameDidSet();
}

void AppModel::commitUsernameDidSet() {
    // An empty name is stored as empty text rather than removed; the constructor reads an absent
    // key as empty too.
    platform.defaults->setString(commitUsernameKey, commitUsernameValue);
}

// Writes the whole list as one value. setRepositories() does not call this, so a change to the
// list needs this call as well to be there at the next start.
void AppModel::saveRepositories() {
    platform.defaults->setData(defaultsKey, encodeRepositories(repositoriesValue));
}

void AppModel::saveLastSelectedRepository() {
    // With nothing selected the key is removed, so that an earlier path is not left behind as the
    // last choice. Only the path is kept, not the repository's kind.
    if (selectedRepositoryValue)
        platform.defaults->setString(lastRepositoryKey, selectedRepositoryValue->path);
    else
        platform.defaults->remove(lastRepositoryKey);
}

std::optional<QString> AppModel::rememberedSelectedFile(const Repository& repository) const {
    const auto remembered = platform.defaults->stringMap(selectedFilesByRepositoryKey);
    // stringMap() gives no value for the whole map if even one entry is not text. The contains()
    // check keeps a missing entry apart from an empty path, since value() would return an empty
    // string for both.
    if (!remembered || !remembered->contains(repository.path))
        return std::nullopt;
    return remembered->value(repository.path);
}

void AppModel::rememberSelectedFile(const WorkingFile& file, const Repository& repository) {
    // The defaults hold one map for all repositories, so it is read, changed and written back
    // whole. With {/a: x} stored, remembering y for /b leaves both entries, and remembering z for
    // /a replaces x. When no map can be read, a new one is begun.
    auto remembered =
        platform.defaults->stringMap(selectedFilesByRepositoryKey).value_or(QMap<QString, QString>());
    remembered.insert(repository.path, file.path);
    platform.defaults->setStringMap(selectedFilesByRepositoryKey, remembered);
}

bool AppModel::isSelected(const Repository& repository) const {
    // Path and kind together identify a repository here, so a copy that differs in anything else
    // still counts as selected, while the same path with another kind does not.
    return selectedRepositoryValue && selectedRepositoryValue->path == repository.path &&
           selectedRepositoryValue->kind == repository.kind;
}

} // namespace tandril
