/*
 * Rebuilds, queries and edits the sidebar layout, in which a repository path stands either at the
 * top level or inside a folder. reconcile() establishes that rule from stored data, and the moves
 * keep it by taking a path out everywhere before they insert it again. Folders live in two lists
 * that must agree: their contents in folders, their position in topLevelItems. The functions keep
 * no state and change just the layout passed to them.
 */
#include "state/SidebarArrangement.h"

#include "model/FinderOrder.h"
#include "state/AppModel.h"

#include <QHash>

#include <algorithm>

namespace tandril::SidebarArrangement {
namespace {

// The index of the path's own top-level entry, or -1 when it is absent or sits inside a folder.
qsizetype repositoryEntryIndex(const RepositorySidebarLayout& layout, const QString& path) {
    return layout.topLevelItems.indexOf(RepositorySidebarItem::repository(path));
}

qsizetype folderEntryIndex(const RepositorySidebarLayout& layout, const QUuid& id) {
    return layout.topLevelItems.indexOf(RepositorySidebarItem::folder(id));
}

// The pointer leads into layout.folders and is valid only until that list changes; null when no
// folder has the id.
RepositoryFolder* folderWithId(RepositorySidebarLayout& layout, const QUuid& id) {
    for (RepositoryFolder& folder : layout.folders) {
        if (folder.id == id)
            return &folder;
    }
    return nullptr;
}

// The first entry for a key wins: the lists may hold a path or a folder id twice.
template <typename Key, typename Value>
void insertFirst(QHash<Key, Value>& map, const Key& key, const Value& value) {
    if (!map.contains(key))
        map.insert(key, value);
}

} // namespace

// Folders are filled before the top level, so a path stored in both places stays in its folder.
// With A, B and C known, a folder F holding A and a stored top level of A, F, X, the entries A
// (already placed) and X (unknown) are dropped, F stays, and B and C are appended: the result is
// F, B, C.
RepositorySidebarLayout reconcile(const std::optional<RepositorySidebarLayout>& stored,
                                  const QList<Repository>& repositories) {
    RepositorySidebarLayout source;
    if (stored) {
        source = *stored;
    } else {
        for (const Repository& repository : repositories)
            source.topLevelItems.append(RepositorySidebarItem::repository(repository.path));
    }

    QSet<QString> known;
    for (const Repository& repository : repositories)
        known.insert(repository.path);

    RepositorySidebarLayout result;
    QSet<QString> placed;
    // The first folder that lists a path keeps it, and later mentions are dropped. A folder left
    // without paths is kept, so an empty folder survives.
    for (const RepositoryFolder& folder : source.folders) {
        RepositoryFolder kept{folder.id, folder.name, {}};
        for (const QString& path : folder.repositoryPaths) {
            if (known.contains(path) && !placed.contains(path)) {
                placed.insert(path);
                kept.repositoryPaths.append(path);
            }
        }
        result.folders.append(kept);
    }

    QSet<QUuid> existingFolders;
    for (const RepositoryFolder& folder : result.folders)
        existingFolders.insert(folder.id);

    QSet<QUuid> seenFolders;
    QSet<QString> seenPaths;
    // Surviving entries keep their stored order; a folder entry needs a folder behind it, and a
    // repeated entry counts once.
    for (const RepositorySidebarItem& item : source.topLevelItems) {
        if (item.isFolder()) {
            if (existingFolders.contains(item.folderId) && !seenFolders.contains(item.folderId)) {
                seenFolders.insert(item.folderId);
                result.topLevelItems.append(item);
            }
        } else if (known.contains(item.path) && !placed.contains(item.path) &&
                   !seenPaths.contains(item.path)) {
            seenPaths.insert(item.path);
            result.topLevelItems.append(item);
        }
    }
    // A folder without a top-level entry would never be shown, so it gets one at the end, ahead of
    // newly known repositories.
    for (const RepositoryFolder& folder : result.folders) {
        if (!seenFolders.contains(folder.id)) {
            seenFolders.insert(folder.id);
            result.topLevelItems.append(RepositorySidebarItem::folder(folder.id));
        }
    }
    // Whatever is known but not yet in a folder or at the top level is new to the layout and goes
    // last, in the order of the repository list.
    for (const Repository& repository : repositories) {
        if (!placed.contains(repository.path) && !seenPaths.contains(repository.path)) {
            seenPaths.insert(repository.path);
            result.topLevelItems.append(RepositorySidebarItem::repository(repository.path));
        }
    }
    return result;
}

QList<Repository> repositoriesForPaths(const QStringList& paths, const QList<Repository>& repositories) {
    QHash<QString, Repository> byPath;
    for (const Repository& repository : repositories)
        insertFirst(byPath, repository.path, repository);
    QList<Repository> result;
    for (const QString& path : paths) {
        const auto found = byPath.constFind(path);
        if (found != byPath.cend())
            result.append(*found);
    }
    return result;
}

// Walks the top level and expands each folder where it stands: for A, F, B with F holding C and D
// the result is A, C, D, B. Entries without a matching repository or folder add nothing.
QList<Repository> repositoriesInOrder(const RepositorySidebarLayout& layout,
                                      const QList<Repository>& repositories) {
    QList<Repository> result;
    for (const RepositorySidebarItem& item : layout.topLevelItems) {
        if (item.isRepository()) {
            for (const Repository& repository : repositories) {
                if (repository.path == item.path) {
                    result.append(repository);
                    break;
                }
            }
            continue;
        }
        for (const RepositoryFolder& folder : layout.folders) {
            if (folder.id == item.folderId) {
                result.append(repositoriesForPaths(folder.repositoryPaths, repositories));
                break;
            }
        }
    }
    return result;
}

// No value means the path is at the top level or not in the layout at all.
std::optional<QUuid> folderIdContaining(const RepositorySidebarLayout& layout, const QString& path) {
    for (const RepositoryFolder& folder : layout.folders) {
        if (folder.repositoryPaths.contains(path))
            return folder.id;
    }
    return std::nullopt;
}

void removePath(RepositorySidebarLayout& layout, const QString& path) {
    layout.topLevelItems.removeAll(RepositorySidebarItem::repository(path));
    for (RepositoryFolder& folder : layout.folders)
        folder.repositoryPaths.removeAll(path);
}

// The path is removed first, so it can't end up in two places; moving it to the folder it is
// already in puts it last there.
void moveToFolder(RepositorySidebarLayout& layout, const QString& path,
                  const std::optional<QUuid>& folderId) {
    removePath(layout, path);
    if (RepositoryFolder* folder = folderId ? folderWithId(layout, *folderId) : nullptr)
        folder->repositoryPaths.append(path);
    else
        layout.topLevelItems.append(RepositorySidebarItem::repository(path));
}

void moveBefore(RepositorySidebarLayout& layout, const QString& source, const QString& target) {
    // Looked up before the removal, while the layout is still whole.
    const std::optional<QUuid> targetFolder = folderIdContaining(layout, target);
    removePath(layout, source);
    if (RepositoryFolder* folder = targetFolder ? folderWithId(layout, *targetFolder) : nullptr) {
        // The index is taken after the source has left, since the removal may shift the target.
        // Moving A before C in A, B, C leaves B, C, finds C at 1 and gives B, A, C.
        const qsizetype index = folder->repositoryPaths.indexOf(target);
        if (index >= 0) {
            folder->repositoryPaths.insert(index, source);
            return;
        }
    }
    // The target is in no folder, so its top-level entry decides; without one the source goes to
    // the end rather than being lost.
    const qsizetype index = repositoryEntryIndex(layout, target);
    if (index >= 0)
        layout.topLevelItems.insert(index, RepositorySidebarItem::repository(source));
    else
        layout.topLevelItems.append(RepositorySidebarItem::repository(source));
}

qsizetype newFolderInsertionIndex(const RepositorySidebarLayout& layout, const std::optional<QString>& path) {
    if (!path)
        return layout.topLevelItems.size();
    if (const qsizetype index = repositoryEntryIndex(layout, *path); index >= 0)
        return index + 1;
    // The path has no entry of its own, so the folder that holds it counts: with that folder at
    // index 2 the new one goes to 3.
    if (const auto folder = folderIdContaining(layout, *path)) {
        if (const qsizetype index = folderEntryIndex(layout, *folder); index >= 0)
            return index + 1;
    }
    return layout.topLevelItems.size();
}

void sortByName(RepositorySidebarLayout& layout, const QList<Repository>& repositories) {
    QHash<QString, QString> names;
    for (const Repository& repository : repositories)
        insertFirst(names, repository.path, AppModel::folderName(repository.path));
    // A path without a known repository sorts by the path itself.
    const auto nameOfPath = [&](const QString& path) { return names.value(path, path); };
    for (RepositoryFolder& folder : layout.folders)
        finderSort(folder.repositoryPaths, nameOfPath);

    QHash<QUuid, QString> folderNames;
    for (const RepositoryFolder& folder : layout.folders)
        insertFirst(folderNames, folder.id, folder.name);
    // Folders and repositories are sorted together by name, not in separate groups.
    finderSort(layout.topLevelItems, [&](const RepositorySidebarItem& item) {
        return item.isRepository() ? nameOfPath(item.path) : folderNames.value(item.folderId);
    });
}

bool removeFolder(RepositorySidebarLayout& layout, const QUuid& folderId) {
    const auto folder =
        std::find_if(layout.folders.cbegin(), layout.folders.cend(),
                     [&](const RepositoryFolder& candidate) { return candidate.id == folderId; });
    if (folder == layout.folders.cend())
        return false;
    // Copied before the erase, which destroys the folder and invalidates the iterator.
    const QStringList paths = folder->repositoryPaths;
    layout.folders.erase(folder);
    // The position must be read before the folder's entry is removed. With A, F, B and F holding C
    // and D it is 1, and inserting at 1 and 2 gives A, C, D, B. A folder without an entry releases
    // its repositories at the end.
    qsizetype position = folderEntryIndex(layout, folderId);
    if (position < 0)
        position = layout.topLevelItems.size();
    layout.topLevelItems.removeAll(RepositorySidebarItem::folder(folderId));
    position = std::min(position, layout.topLevelItems.size());
    for (qsizetype index = 0; index < paths.size(); ++index)
        layout.topLevelItems.insert(position + index, RepositorySidebarItem::repository(paths.at(index)));
    return true;
}

} // namespace tandril::SidebarArrangement
