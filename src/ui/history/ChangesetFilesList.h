#pragma once

#include "model/Repository.h"
#include "ui/changes/ChangedFileRow.h"
#include "ui/widgets/BoundSelectionList.h"

#include <QAbstractListModel>

#include <optional>

namespace tandril {

class AppModel;

// AppModel::changesetFiles as rows: the path and its state (ChangedFilesModel::StateRole).
class ChangesetFilesModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ChangesetFilesModel(AppModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    AppModel& model;
};

// A file row of a history entry: a changes-list row without the commit tick.
class ChangesetFileRowDelegate : public ChangedFileRowDelegate {
    Q_OBJECT

public:
    using ChangedFileRowDelegate::ChangedFileRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The files a history entry changed, or those of a comparison. Its selection is
// AppModel::selectedChangesetFile; picking a row, by a click or with the keyboard, loads that file at the
// entry the list was built for, or, in a comparison, asks for that file's part of it to be shown.
class ChangesetFilesList : public BoundSelectionList {
    Q_OBJECT

public:
    explicit ChangesetFilesList(AppModel& model, QWidget* parent = nullptr);

    const std::optional<Changeset>& builtFor() const { return entry; }
    int modelSelectionRow() const override;

Q_SIGNALS:
    // A file of a comparison was chosen: its index in AppModel::changesetFiles.
    void comparedFileChosen(int row);

protected:
    void choose(int row) override;
    void clearModelSelection() override;

private:
    AppModel& app;
    ChangesetFilesModel* rows;
    std::optional<Changeset> entry;
};

} // namespace tandril
