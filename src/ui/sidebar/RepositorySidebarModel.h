#pragma once

#include "model/Repository.h"
#include "model/SidebarLayout.h"

#include <QAbstractItemModel>
#include <QUuid>

#include <optional>

class QMimeData;

namespace tandril {

class AppModel;

// The sidebar's list over the model's layout: one row per top-level entry in sidebarItems order, a
// folder's repositories as its children. Entries that name an unknown repository or folder are left out.
// The rows follow every change of the repositories, folders, order and icons.
//
// Drops go to the model's sidebar members: a repository path (plain text) dropped on a folder files it
// there, on a repository row puts it just before that row, between rows moves it there; folders from a
// file manager (file URLs) are added as repositories wherever they land.
class RepositorySidebarModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role {
        // The repository's path, or the folder's id as text.
        IdentityRole = Qt::UserRole + 1,
        IsFolderRole,
        KindRole,
    };

    explicit RepositorySidebarModel(AppModel& model, QObject* parent = nullptr);

    std::optional<Repository> repositoryAt(const QModelIndex& index) const;
    std::optional<RepositoryFolder> folderAt(const QModelIndex& index) const;
    QModelIndex indexOf(const Repository& repository) const;

    // The header's drop: the repository named by the first string becomes the last top-level entry.
    bool dropOnHeader(const QMimeData* data);
    // The repository that the first string of a drop names exactly, if any.
    std::optional<Repository> droppedRepository(const QMimeData* data) const;

    // A folder's drag payload: private to the list, so that only its own move gesture reads it.
    static QString folderMimeType();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    struct Entry {
        // Where the entry stands in sidebarItems.
        qsizetype itemIndex = 0;
        std::optional<Repository> repository;
        std::optional<RepositoryFolder> folder;
        // A folder's shown repositories, and where each stands in its repositoryPaths.
        QList<Repository> children;
        QList<qsizetype> childPathIndexes;
    };

    void rebuild();
    const Entry* entryAt(const QModelIndex& index) const;
    // Checks, and with perform also carries out, a drop at a row (-1: on parent itself) under parent.
    bool handleDrop(const QMimeData* data, int row, const QModelIndex& parent, bool perform) const;
    bool moveBetweenRows(const Repository& repository, int row, const QModelIndex& parent,
                         bool perform) const;
    bool moveFolderBetweenRows(const QUuid& folder, int row, const QModelIndex& parent, bool perform) const;
    static bool hasExistingFolder(const QMimeData* data);

    AppModel& model;
    QList<Entry> entries;
};

} // namespace tandril
