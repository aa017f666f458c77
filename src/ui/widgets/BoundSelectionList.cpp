/*
 * Keeps the selection of a list view and a selection held elsewhere in step, in both directions.
 * selectionFromModel sets syncing while it changes the view, so that selectionToModel does not
 * report the change back as a user's choice. A click on the selected row changes no selection, so
 * it is caught through the clicked signal.
 */
#include "ui/widgets/BoundSelectionList.h"

#include <QItemSelectionModel>
#include <QMouseEvent>

namespace tandril {

BoundSelectionList::BoundSelectionList(QWidget* parent)
    : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The press that selected this row has chosen it already.
        if (choseOnPress || !index.isValid()) {
            choseOnPress = false;
            return;
        }
        choose(index.row());
    });
}

void BoundSelectionList::setRows(QAbstractItemModel* rows) {
    // setModel() installs a new selection model, so the connection has to be made after it.
    setModel(rows);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BoundSelectionList::selectionToModel);
}

void BoundSelectionList::selectionFromModel() {
    if (!selectionModel())
        return;
    const int row = modelSelectionRow();
    syncing = true;
    if (row < 0) {
        selectionModel()->clearSelection();
    } else {
        const QModelIndex index = model()->index(row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }
    syncing = false;
}

void BoundSelectionList::selectionToModel() {
    if (syncing)
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        if (modelSelectionRow() >= 0)
            clearModelSelection();
        return;
    }
    const int row = selected.first().row();
    if (row != modelSelectionRow())
        choose(row);
}

void BoundSelectionList::mousePressEvent(QMouseEvent* event) {
    // With row 2 stored, a press on row 5 runs choose(5) inside the base handler; the stored row
    // changes and the click that follows is skipped. A press on row 2 changes nothing, so the
    // click chooses it again.
    const int before = modelSelectionRow();
    choseOnPress = false;
    QListView::mousePressEvent(event);
    choseOnPress = modelSelectionRow() != before;
}

} // namespace tandril
