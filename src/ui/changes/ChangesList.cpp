/*
 * Shows the changed files and keeps the view's selected rows and the AppModel's selected files
 * equal in both directions, with the syncing flag stopping each update from echoing back. Clicks
 * on a tick bypass the normal mouse handling, so ticking a file and selecting its row stay
 * independent.
 */
#include "ui/changes/ChangesList.h"

#include "platform/NestedEventLoop.h"
#include "state/AppModel.h"
#include "ui/changes/ChangedFileRow.h"
#include "ui/changes/ChangedFilesModel.h"
#include "ui/platform/WindowPlacement.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace tandril {

ChangesList::ChangesList(AppModel& appModel, QWidget* parent)
    : QListView(parent)
    , state(appModel)
    , files(new ChangedFilesModel(state, this)) {
    setModel(files);
    setItemDelegate(new ChangedFileRowDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);

    // Must come after setModel(), which creates the selection model connected here.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ChangesList::selectionToModel);
    connect(&state, &AppModel::selectedChangeFilesChanged, this, &ChangesList::selectionFromModel);
    // A new file list resets the rows; the model's selection is laid over them again.
    connect(files, &QAbstractItemModel::modelReset, this, &ChangesList::selectionFromModel);
    // Picks up a selection the AppModel already held before the connections were made.
    selectionFromModel();
}

// Reads the whole selection again rather than the difference the signal carries, so the AppModel
// gets a complete set each time.
void ChangesList::selectionToModel() {
    if (syncing)
        return;
    QSet<WorkingFile> selected;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        selected.insert(files->file(index.row()));
    syncing = true;
    state.setSelectedChangeFiles(selected);
    syncing = false;
}

void ChangesList::selectionFromModel() {
    if (syncing)
        return;
    const QSet<WorkingFile>& selected = state.selectedChangeFiles();
    // Runs of selected rows become one range each, so a long list costs one pass.
    QItemSelection selection;
    int runStart = -1;
    const int count = files->rowCount();
    // Runs one step past the last row so that a run reaching the end is closed too; row < count
    // keeps that step from reading a file. With rows 1, 2 and 4 of five selected, the ranges are 1
    // to 2 and 4 to 4.
    for (int row = 0; row <= count; ++row) {
        const bool isSelected = row < count && selected.contains(files->file(row));
        if (isSelected && runStart < 0)
            runStart = row;
        if (!isSelected && runStart >= 0) {
            selection.select(files->index(runStart), files->index(row - 1));
            runStart = -1;
        }
    }
    syncing = true;
    // Clears as well as selects, so an empty selection in the AppModel leaves no row highlighted.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    syncing = false;
}

QRect ChangesList::checkboxRect(int row) const {
    return ChangedFileRow::checkboxRect(visualRect(files->index(row)), style());
}

// Allows two pixels of slack around the box. The row is written only on a hit, and callers that
// don't need it pass nothing.
bool ChangesList::hitsCheckbox(const QPoint& point, int* row) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !checkboxRect(index.row()).adjusted(-2, -2, 2, 2).contains(point))
        return false;
    if (row)
        *row = index.row();
    return true;
}

void ChangesList::mousePressEvent(QMouseEvent* event) {
    int row = -1;
    if (event->button() == Qt::LeftButton && hitsCheckbox(event->position().toPoint(), &row)) {
        files->toggleTick(row);
        // QListView never saw this press, so the release that follows is kept from it as well.
        swallowRelease = true;
        return;
    }
    // Kept from QListView so that a right click leaves the selection alone; the menu can then
    // discard all the selected files.
    if (event->button() == Qt::RightButton)
        return;
    QListView::mousePressEvent(event);
}

void ChangesList::mouseReleaseEvent(QMouseEvent* event) {
    if (swallowRelease) {
        swallowRelease = false;
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void ChangesList::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click on a box is another tick, not a double click.
    if (event->button() == Qt::LeftButton && hitsCheckbox(event->position().toPoint())) {
        // Handled as a press, which also marks the second release to be swallowed.
        mousePressEvent(event);
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void ChangesList::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    QMenu menu(this);
    ChangedFileRow::fillContextMenu(menu, state, files->file(index.row()));
    // Declared after the menu, so it is destroyed first and its callback can't outlive the menu it
    // refers to.
    const NestedEventLoop loop(this, [&menu] { menu.close(); });
    WindowPlacement::execAt(menu, event->globalPos(), this);
}

} // namespace tandril
