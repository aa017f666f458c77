/*
 * Keeps the sidebar's order and folders, and stores them in the user defaults. The layout lives in
 * two parts, the top-level items and the folders with their repository paths; currentSidebarLayout
 * joins them into a copy. Most edits let SidebarArrangement change that copy and then publish and
 * save it, so a half-finished edit is not visible. Loading reconciles the stored layout with the
 * repository list, which must therefore be loaded first.
 */
#include "state/AppModel.h"

#include "model/Failures.h"
#include "state/SidebarArrangement.h"

namespace tandril {

RepositorySidebarLayout AppModel::currentSidebarLayout() const {
    return {sidebarItemsValue, repositoryFoldersValue};
}

// Publishes only the parts that differ, so an edit within a folder does not reset the top-level
// items. Saving happens in either case.
void AppModel::publishSidebarLayout(const RepositorySidebarLayout& layout) {
    if (layout.folders != repositoryFoldersValue)
        setRepositoryFolders(layout.folders);
    if (layout.topLevelItems != sidebarItemsValue)
        setSidebarItems(layout.topLevelItems);
    saveSidebarLayout();
}

void AppModel::loadSidebarLayout() {
    std::optional<RepositorySidebarLayout> stored;
    // Without stored data, as with unreadable data, reconcile receives no layout and builds one
    // from the repositories alone.
    if (const auto data = platform.defaults->data(sidebarLayoutKey)) {
        try {
            stored = decodeSidebarLayout(*data);
        } catch (const Failure&) {
            // An unreadable layout gives way to the flat one, which replaces it at once.
        }
    }
    const RepositorySidebarLayout layout = SidebarArrangement::reconcile(stored, repositoriesValue);
    setRepositoryFolders(layout.folders);
    setSidebarItems(layout.topLevelItems);
    // Saved at once, so what reconcile changed is in the store even if the user edits nothing.
    saveSidebarLayout();
}

void AppModel::saveSidebarLayout() {
    platform.defaults->setData(sidebarLayoutKey, encodeSidebarLayout(currentSidebarLayout()));
}

QList<Repository> AppModel::repositoriesInSidebarOrder() const {
    return SidebarArrangement::repositoriesInOrder(currentSidebarLayout(), repositoriesValue);
}

QList<Repository> AppModel::repositoriesForPaths(const QStringList& paths) const {
    return SidebarArrangement::repositoriesForPaths(paths, repositoriesValue);
}

std::optional<QUuid> AppModel::folderIDContaining(const QString& path) const {
    return SidebarArrangement::folderIdContaining(currentSidebarLayout(), path);
}

// Does not save, unlike the other edits here: the caller must do so, as removeRepository does once
// its selection is settled.
void AppModel::removeFromSidebar(const QString& path) {
    RepositorySidebarLayout layout = currentSidebarLayout();
    SidebarArrangement::removePath(layout, path);
    setSidebarItems(layout.topLevelItems);
    setRepositoryFolders(layout.folders);
}

// Without a folder identifier the target is the top level instead of a folder.
void AppModel::moveRepositoryToFolder(const Repository& repository, const std::optional<QUuid>& folderID) {
    RepositorySidebarLayout layout = currentSidebarLayout();
    SidebarArrangement::moveToFolder(layout, repository.path, folderID);
    publishSidebarLayout(layout);
}

// Offsets count within the folder's own path list, not within the whole sidebar. An unknown folder
// changes and saves nothing.
void AppModel::moveRepositoriesInFolder(const QUuid& folderID, const QSet<qsizetype>& sourceOffsets,
                                        qsizetype destinationOffset) {
    QList<RepositoryFolder> folders = repositoryFoldersValue;
    for (RepositoryFolder& folder : folders) {
        if (folder.id == folderID) {
            SidebarArrangement::moveEntries(folder.repositoryPaths, sourceOffsets, destinationOffset);
            // The list is moved away while the loop still refers to it, so the method has to
            // return without another pass.
            setRepositoryFolders(std::move(folders));
            saveSidebarLayout();
            return;
        }
    }
}

// Offsets count top-level entries, where a folder is one entry however many repositories it holds.
void AppModel::moveSidebarItems(const QSet<qsizetype>& sourceOffsets, qsizetype destinationOffset) {
    QList<RepositorySidebarItem> items = sidebarItemsValue;
    SidebarArrangement::moveEntries(items, sourceOffsets, destinationOffset);
    setSidebarItems(std::move(items));
    saveSidebarLayout();
}

void AppModel::moveRepositoryBefore(const Repository& source, const Repository& target) {
    // Moving an entry before itself would change nothing, so even the save is skipped.
    if (source == target)
        return;
    RepositorySidebarLayout layout = currentSidebarLayout();
    SidebarArrangement::moveBefore(layout, source.path, target.path);
    publishSidebarLayout(layout);
}

void AppModel::sortSidebarByName() {
    RepositorySidebarLayout layout = currentSidebarLayout();
    SidebarArrangement::sortByName(layout, repositoriesValue);
    publishSidebarLayout(layout);
}

qsizetype AppModel::newFolderInsertionIndex(const std::optional<Repository>& repository) const {
    return SidebarArrangement::newFolderInsertionIndex(
        currentSidebarLayout(), repository ? std::optional(repository->path) : std::nullopt);
}

// Places the new folder by the given repository if there is one, else below the selected folder,
// else by the selected repository. With a folder selected at index 2, the new one is inserted at
// 3.
void AppModel::createFolder(const std::optional<Repository>& repository) {
    // Negative means no place found yet. A selected folder missing from the top-level items leaves
    // it so, and the last rule below applies.
    qsizetype index = -1;
    if (repository) {
        index = newFolderInsertionIndex(repository);
    } else if (selectedSidebarFolderIDValue) {
        const qsizetype folderIndex =
            sidebarItemsValue.indexOf(RepositorySidebarItem::folder(*selectedSidebarFolderIDValue));
        if (folderIndex >= 0)
            index = folderIndex + 1;
    }
    if (index < 0)
        index = newFolderInsertionIndex(selectedRepositoryValue);

    const RepositoryFolder folder{QUuid::createUuid(), QStringLiteral("New Folder"), {}};
    QList<RepositoryFolder> folders = repositoryFoldersValue;
    folders.append(folder);
    // The folder is published before the item that refers to it, so the sidebar does not meet an
    // identifier without a folder.
    setRepositoryFolders(std::move(folders));
    QList<RepositorySidebarItem> items = sidebarItemsValue;
    items.insert(index, RepositorySidebarItem::folder(folder.id));
    setSidebarItems(std::move(items));
    setSelectedSidebarFolderID(folder.id);
    // moveRepositoryToFolder starts from the layout just published, so it finds the new folder,
    // and it saves by itself. Only the other branch needs its own save.
    if (repository)
        moveRepositoryToFolder(*repository, folder.id);
    else
        saveSidebarLayout();
}

void AppModel::renameFolder(const RepositoryFolder& folder) {
    const std::optional<QString> name =
        promptForText(QStringLiteral("Rename Folder"), QStringLiteral("Rename “%1” to:").arg(folder.name),
                      folder.name, QStringLiteral("Rename"));
    if (!name)
        return;
    // Read after the prompt, because the list may have changed while it was open. The folder is
    // found by identifier, so a changed name or position does not matter, and one that has
    // vanished is not brought back.
    QList<RepositoryFolder> folders = repositoryFoldersValue;
    for (RepositoryFolder& candidate : folders) {
        if (candidate.id == folder.id) {
            candidate.name = *name;
            setRepositoryFolders(std::move(folders));
            saveSidebarLayout();
            return;
        }
    }
}

void AppModel::removeFolder(const RepositoryFolder& folder) {
    if (!confirmAction(QStringLiteral("Remove Folder “%1”?").arg(folder.name),
                       QStringLiteral("Repositories in this folder will be moved to the main repository "
                                      "list. No files will be changed."),
                       QStringLiteral("Remove Folder")))
        return;
    // The layout is taken after the confirmation, so changes made while the dialog was open are
    // kept. If the folder is gone by then, nothing is published or saved.
    RepositorySidebarLayout layout = currentSidebarLayout();
    if (!SidebarArrangement::removeFolder(layout, folder.id))
        return;
    setRepositoryFolders(layout.folders);
    // A selection left on the removed folder would refer to nothing, and createFolder would look
    // for it in vain.
    if (selectedSidebarFolderIDValue == folder.id)
        setSelectedSidebarFolderID(std::nullopt);
    setSidebarItems(layout.topLevelItems);
    saveSidebarLayout();
}

} // namespace tandril
