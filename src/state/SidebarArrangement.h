#pragma once

#include "model/Repository.h"
#include "model/SidebarLayout.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

// The sidebar's arrangement as plain values: the model's layout members apply these to its published
// lists and store the result. Keeping them free of the model lets the reconciliation and the moves be
// checked on their own.
namespace tandril::SidebarArrangement {

// Rebuilds a layout that keeps every invariant from what was stored (none: the flat layout) and the
// known repositories: every known path exactly once, every folder exactly once at the top level.
RepositorySidebarLayout reconcile(const std::optional<RepositorySidebarLayout>& stored,
                                  const QList<Repository>& repositories);

// The known repositories for the paths in their order; unknown paths are skipped. When two repositories
// share a path, the first listed one stands for it.
QList<Repository> repositoriesForPaths(const QStringList& paths, const QList<Repository>& repositories);

// The repositories as the sidebar shows them, a folder's contents at the folder's place.
QList<Repository> repositoriesInOrder(const RepositorySidebarLayout& layout,
                                      const QList<Repository>& repositories);

std::optional<QUuid> folderIdContaining(const RepositorySidebarLayout& layout, const QString& path);

// Takes the path out of the top level and out of every folder.
void removePath(RepositorySidebarLayout& layout, const QString& path);

// To the end of the folder, or to the end of the top level when no folder has that id.
void moveToFolder(RepositorySidebarLayout& layout, const QString& path, const std::optional<QUuid>& folderId);

// Moves the path just before the target, into the target's container.
void moveBefore(RepositorySidebarLayout& layout, const QString& source, const QString& target);

// Where a new folder goes at the top level: right after the entry that holds the path, else the end.
qsizetype newFolderInsertionIndex(const RepositorySidebarLayout& layout, const std::optional<QString>& path);

// Sorts every folder's paths and the top level by name in Finder's order, stably.
void sortByName(RepositorySidebarLayout& layout, const QList<Repository>& repositories);

// Removes the folder and puts its repositories at its place; false when no folder has that id.
bool removeFolder(RepositorySidebarLayout& layout, const QUuid& folderId);

// The platform's list move: the entries at the offsets leave, keeping their order, and go back before the
// entry that stood at destination (at the end when destination is the count). Offsets out of range are
// ignored.
template <typename T>
void moveEntries(QList<T>& list, const QSet<qsizetype>& sources, qsizetype destination) {
    QList<T> moving;
    QList<T> staying;
    qsizetype insertion = 0;
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (index == destination)
            insertion = staying.size();
        (sources.contains(index) ? moving : staying).append(list.at(index));
    }
    if (destination >= list.size())
        insertion = staying.size();
    for (qsizetype index = 0; index < moving.size(); ++index)
        staying.insert(insertion + index, moving.at(index));
    list = std::move(staying);
}

} // namespace tandril::SidebarArrangement
