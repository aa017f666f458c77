/*
 * Presents the app model's sidebar items as a tree of two levels and turns drops on it into calls
 * on the app model. rebuild() copies repositories and folders into entries, leaving out items that
 * match neither, so a row can differ from its position in the app model's list; the entries keep
 * the original positions for moves. An index stores its parent in the internal id: 0 for a
 * top-level row, n + 1 for a child of row n. Drops do not touch the entries, which change when the
 * app model's signals run rebuild() again.
 */
#include "ui/sidebar/RepositorySidebarModel.h"

#include "state/AppModel.h"

#include <QFileInfo>
#include <QMimeData>

namespace tandril {

RepositorySidebarModel::RepositorySidebarModel(AppModel& appModel, QObject* parent)
    : QAbstractItemModel(parent)
    , model(appModel) {
    rebuild();
    // Any of these changes, an icon included, resets the whole model. Views lose their selection
    // and expansion with it and have to restore them on modelReset.
    for (auto signal : {&AppModel::repositoriesChanged, &AppModel::repositoryFoldersChanged,
                        &AppModel::sidebarItemsChanged, &AppModel::repositoryIconsChanged})
        connect(&model, signal, this, &RepositorySidebarModel::rebuild);
}

QString RepositorySidebarModel::folderMimeType() {
    return QStringLiteral("application/x-tandril-sidebar-folder");
}

void RepositorySidebarModel::rebuild() {
    beginResetModel();
    entries.clear();
    const QList<RepositorySidebarItem>& items = model.sidebarItems();
    for (qsizetype index = 0; index < items.size(); ++index) {
        const RepositorySidebarItem& item = items.at(index);
        Entry entry;
        // Counts skipped items too: with items A, one without a match, and B, B sits in row 1 but
        // keeps itemIndex 2.
        entry.itemIndex = index;
        if (item.isRepository()) {
            for (const Repository& repository : model.repositories()) {
                if (repository.path == item.path) {
                    entry.repository = repository;
                    break;
                }
            }
            if (!entry.repository)
                continue;
        } else {
            for (const RepositoryFolder& folder : model.repositoryFolders()) {
                if (folder.id == item.folderId) {
                    entry.folder = folder;
                    break;
                }
            }
            if (!entry.folder)
                continue;
            entry.children = model.repositoriesForPaths(entry.folder->repositoryPaths);
            // Runs parallel to children and gives each child's position in the folder's path list.
            // With paths a, x, b and children a and b, the positions are 0 and 2.
            for (const Repository& child : entry.children)
                entry.childPathIndexes.append(entry.folder->repositoryPaths.indexOf(child.path));
        }
        entries.append(std::move(entry));
    }
    endResetModel();
}

// For a child this is the entry of its folder: internal id 3 means the entry in row 2. The pointer
// goes into entries and is good until the next rebuild().
const RepositorySidebarModel::Entry* RepositorySidebarModel::entryAt(const QModelIndex& index) const {
    if (!index.isValid())
        return nullptr;
    const qsizetype row = index.internalId() == 0 ? index.row() : qsizetype(index.internalId() - 1);
    return row < entries.size() ? &entries.at(row) : nullptr;
}

std::optional<Repository> RepositorySidebarModel::repositoryAt(const QModelIndex& index) const {
    const Entry* entry = entryAt(index);
    if (!entry)
        return std::nullopt;
    // A top-level folder has no repository in its entry, so the result is empty for a folder
    // label.
    if (index.internalId() == 0)
        return entry->repository;
    return entry->children.value(index.row());
}

std::optional<RepositoryFolder> RepositorySidebarModel::folderAt(const QModelIndex& index) const {
    const Entry* entry = entryAt(index);
    // The test of the internal id matters because entryAt() also finds the folder for its
    // children, which must not pass as the folder itself.
    return entry && index.internalId() == 0 ? entry->folder : std::nullopt;
}

// Searches in row order, a folder's children along with its row, and returns the first match; an
// invalid index means the repository has no row.
QModelIndex RepositorySidebarModel::indexOf(const Repository& repository) const {
    for (int row = 0; row < entries.size(); ++row) {
        const Entry& entry = entries.at(row);
        if (entry.repository == repository)
            return createIndex(row, 0, quintptr(0));
        const qsizetype child = entry.children.indexOf(repository);
        if (child >= 0)
            return createIndex(int(child), 0, quintptr(row + 1));
    }
    return {};
}

QModelIndex RepositorySidebarModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < entries.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    // A child as parent is refused, which limits the tree to two levels.
    if (parent.internalId() != 0 || parent.row() >= entries.size())
        return {};
    return row < entries.at(parent.row()).children.size() ? createIndex(row, 0, quintptr(parent.row() + 1))
                                                          : QModelIndex();
}

QModelIndex RepositorySidebarModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // Undoes the encoding of index(): internal id 3 gives the top-level row 2.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int RepositorySidebarModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(entries.size());
    if (parent.internalId() != 0)
        return 0;
    // A top-level repository has an entry with no children, so it reports 0 like a row inside a
    // folder.
    const Entry* entry = entryAt(parent);
    return entry ? int(entry->children.size()) : 0;
}

int RepositorySidebarModel::columnCount(const QModelIndex&) const {
    return 1;
}

// Both kinds of row answer IdentityRole with text, the id for a folder and the path for a
// repository; IsFolderRole tells which one it is. KindRole has a value just for repositories.
QVariant RepositorySidebarModel::data(const QModelIndex& index, int role) const {
    if (const auto folder = folderAt(index)) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return folder->name;
        case IdentityRole:
            return folder->id.toString(QUuid::WithoutBraces);
        case IsFolderRole:
            return true;
        default:
            return {};
        }
    }
    const auto repository = repositoryAt(index);
    if (!repository)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return AppModel::folderName(repository->path);
    case Qt::ToolTipRole:
    case IdentityRole:
        return repository->path;
    case IsFolderRole:
        return false;
    case KindRole:
        return int(repository->kind);
    default:
        return {};
    }
}

QVariant RepositorySidebarModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Repositories");
    return {};
}

Qt::ItemFlags RepositorySidebarModel::flags(const QModelIndex& index) const {
    // The list itself takes file drops and the gaps between top-level rows.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // A folder label is clicked, not selected: the selection is always a repository.
    if (folderAt(index))
        return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // A repository takes drops although nothing can go inside it: a drop on it places the dragged
    // repository before it.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
           Qt::ItemNeverHasChildren;
}

// Plain text carries a repository's path, the URI list comes from file managers, and the private
// type carries a folder's id.
QStringList RepositorySidebarModel::mimeTypes() const {
    return {QStringLiteral("text/plain"), QStringLiteral("text/uri-list"), folderMimeType()};
}

// Uses the first index alone, which suits a list with single selection. A folder travels under the
// private type so that its id is not mistaken for a path. The caller owns the result.
QMimeData* RepositorySidebarModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    if (const auto folder = folderAt(indexes.constFirst()))
        data->setData(folderMimeType(), folder->id.toString(QUuid::WithoutBraces).toUtf8());
    else if (const auto repository = repositoryAt(indexes.constFirst()))
        data->setText(repository->path);
    return data;
}

Qt::DropActions RepositorySidebarModel::supportedDragActions() const {
    // A row is dragged as a copy of its path: nothing at the source is ever removed.
    return Qt::CopyAction;
}

// Wider than the drag actions so that a source offering just a move or a link is still heard; the
// action itself plays no part in handleDrop().
Qt::DropActions RepositorySidebarModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

bool RepositorySidebarModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                             const QModelIndex& parent) const {
    // The hover test and the real drop share handleDrop() and differ in its last argument, so both
    // follow the same rules about where a drop may land.
    return handleDrop(data, row, parent, false);
}

bool RepositorySidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                          const QModelIndex& parent) {
    return handleDrop(data, row, parent, true);
}

std::optional<Repository> RepositorySidebarModel::droppedRepository(const QMimeData* data) const {
    if (!data || !data->hasText())
        return std::nullopt;
    const QString path = data->text();
    // The text must equal the path exactly. The search goes through the app model's repositories,
    // not the rows, so one without a row is found too.
    for (const Repository& repository : model.repositories()) {
        if (repository.path == path)
            return repository;
    }
    return std::nullopt;
}

bool RepositorySidebarModel::dropOnHeader(const QMimeData* data) {
    const auto repository = droppedRepository(data);
    if (!repository)
        return false;
    // An empty folder stands for the top level.
    model.moveRepositoryToFolder(*repository, std::nullopt);
    return true;
}

// Asked while the drag is still hovering, so it settles for one local directory and does not look
// into it. Other URLs and plain files do not count.
bool RepositorySidebarModel::hasExistingFolder(const QMimeData* data) {
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
            return true;
    }
    return false;
}

// Decides what a drop means, and carries it out when perform is set. Files come first because
// their position is irrelevant, then folder labels, then text holding a repository's path. In Qt's
// convention a row of -1 means the drop is on parent itself, or on empty space when parent is
// invalid.
bool RepositorySidebarModel::handleDrop(const QMimeData* data, int row, const QModelIndex& parent,
                                        bool perform) const {
    if (!data)
        return false;
    // Items from a file manager, wherever they land on the list.
    if (data->hasUrls())
        return perform ? model.addDroppedRepository(data->urls()) : hasExistingFolder(data);
    if (data->hasFormat(folderMimeType())) {
        // Malformed text gives a null id, and moveFolderBetweenRows() refuses an id it finds no
        // item for.
        const QUuid id = QUuid::fromString(QString::fromLatin1(data->data(folderMimeType())));
        return moveFolderBetweenRows(id, row, parent, perform);
    }
    const auto repository = droppedRepository(data);
    if (!repository)
        return false;
    if (row >= 0)
        return moveBetweenRows(*repository, row, parent, perform);
    if (const auto folder = folderAt(parent)) {
        if (perform)
            model.moveRepositoryToFolder(*repository, folder->id);
        return true;
    }
    // The target may be at the top level or inside a folder, since repositoryAt() resolves both.
    if (const auto target = repositoryAt(parent)) {
        if (perform)
            model.moveRepositoryBefore(*repository, *target);
        return true;
    }
    // Empty space below the rows takes no strings.
    return false;
}

// A gap between rows: within the rows' own container this is the list's move gesture; from elsewhere the
// repository is filed into that container first and then moved to the gap.
bool RepositorySidebarModel::moveBetweenRows(const Repository& repository, int row, const QModelIndex& parent,
                                             bool perform) const {
    if (!parent.isValid()) {
        if (!perform)
            return true;
        // The row is turned into a position in the app model's list, with the dragged item still
        // counted. With items A, one without a row, and B, the gap before B is row 1 and gives 2;
        // the gap after B gives 3. It is worked out before filing, which can rebuild the entries.
        const qsizetype destination =
            row < entries.size() ? entries.at(row).itemIndex : model.sidebarItems().size();
        qsizetype source = model.sidebarItems().indexOf(RepositorySidebarItem::repository(repository.path));
        // The repository has no top-level item, for instance because it is in a folder. Filing it
        // at the top level must append it, as the last position is then taken as the source.
        if (source < 0) {
            model.moveRepositoryToFolder(repository, std::nullopt);
            source = model.sidebarItems().size() - 1;
        }
        model.moveSidebarItems({source}, destination);
        return true;
    }
    const auto folder = folderAt(parent);
    if (!folder)
        return false;
    if (!perform)
        return true;
    // The entry must not be read after the filing below, because a rebuild would leave the pointer
    // dangling.
    const Entry* entry = entryAt(parent);
    const qsizetype destination = row < entry->childPathIndexes.size() ? entry->childPathIndexes.at(row)
                                                                       : folder->repositoryPaths.size();
    qsizetype source = folder->repositoryPaths.indexOf(repository.path);
    if (source < 0) {
        model.moveRepositoryToFolder(repository, folder->id);
        // folder is a copy from before the filing, so its old path count is the index of the
        // appended path: with paths a, x, b, a newly filed repository is at 3.
        source = folder->repositoryPaths.size();
    }
    model.moveRepositoriesInFolder(folder->id, {source}, destination);
    return true;
}

// Folders move only among the top-level entries.
bool RepositorySidebarModel::moveFolderBetweenRows(const QUuid& folder, int row, const QModelIndex& parent,
                                                   bool perform) const {
    // A negative row is a drop on a row or on empty space, and a valid parent is a gap inside a
    // folder. Refusing both keeps folders from being nested.
    if (row < 0 || parent.isValid())
        return false;
    const qsizetype source = model.sidebarItems().indexOf(RepositorySidebarItem::folder(folder));
    if (source < 0)
        return false;
    if (perform) {
        // The same translation as for repositories: items without a row count, and the gap after
        // the last row means the end of the list.
        const qsizetype destination =
            row < entries.size() ? entries.at(row).itemIndex : model.sidebarItems().size();
        model.moveSidebarItems({source}, destination);
    }
    return true;
}

} // namespace tandril
