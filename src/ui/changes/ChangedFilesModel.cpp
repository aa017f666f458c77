/*
 * Presents the AppModel's files as rows without keeping a copy: each call reads the AppModel
 * afresh, and its signals become resets or data changes for the views. toggleTick() writes only to
 * the AppModel, so a changed tick reaches the views through that same route.
 */
#include "ui/changes/ChangedFilesModel.h"

#include "state/AppModel.h"

namespace tandril {

ChangedFilesModel::ChangedFilesModel(AppModel& appModel, QObject* parent)
    : QAbstractListModel(parent)
    , model(appModel) {
    connect(&model, &AppModel::filesChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // These signals leave the rows as they are, so a data change is enough and the view keeps its
    // selection. With no rows, index(rowCount() - 1) would be invalid, hence the check.
    for (auto signal : {&AppModel::selectedFilePathsChanged, &AppModel::mergeCommitPathsChanged}) {
        connect(&model, signal, this, [this] {
            if (rowCount() > 0)
                Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole, TakenByMergeRole});
        });
    }
}

int ChangedFilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(model.files().size());
}

// The row must be in range. The reference points into the AppModel's list, so don't hold it across
// a change of the files.
const WorkingFile& ChangedFilesModel::file(int row) const {
    return model.files().at(row);
}

QVariant ChangedFilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const WorkingFile& shown = file(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown.path;
    case Qt::CheckStateRole:
        return model.selectedFilePaths().contains(shown.path) ? Qt::Checked : Qt::Unchecked;
    case StateRole:
        return int(shown.state);
    case TakenByMergeRole:
        return model.mergeCommitPaths().contains(shown.path);
    default:
        return {};
    }
}

void ChangedFilesModel::toggleTick(int row) {
    const QString& path = file(row).path;
    if (model.mergeCommitPaths().contains(path))
        return;
    QSet<QString> paths = model.selectedFilePaths();
    // remove() returns false when the path was not ticked, and then it is added instead.
    if (!paths.remove(path))
        paths.insert(path);
    model.setSelectedFilePaths(std::move(paths));
}

} // namespace tandril
