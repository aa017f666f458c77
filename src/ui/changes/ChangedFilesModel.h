#pragma once

#include "model/Repository.h"

#include <QAbstractListModel>

namespace tandril {

class AppModel;

// AppModel::files as list rows: the path, its state and whether the path is ticked for the commit.
class ChangedFilesModel : public QAbstractListModel {
    Q_OBJECT

public:
    // TakenByMergeRole: whether the commit of a merge in progress takes the file, so that its tick is
    // no choice.
    enum Role { StateRole = Qt::UserRole + 1, TakenByMergeRole };

    explicit ChangedFilesModel(AppModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const WorkingFile& file(int row) const;
    // Ticks or unticks one path in place: one change of AppModel::selectedFilePaths per click. A file a
    // merge's commit takes stays ticked.
    void toggleTick(int row);

private:
    AppModel& model;
};

} // namespace tandril
