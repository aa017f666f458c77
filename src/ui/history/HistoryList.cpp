/*
 * Shows the history held by AppModel as a selectable list whose ages advance with a timer. The row
 * model reads AppModel on each call; it resets when the history changes, upon which the list
 * restarts its ticks and takes over the selection again. The delegate gets the stored tick instead
 * of reading the clock, so rows are aged against one shared moment.
 */
#include "ui/history/HistoryList.h"

#include "state/AppModel.h"
#include "ui/history/CommitRow.h"

#include <QTimer>

namespace tandril {

HistoryListModel::HistoryListModel(AppModel& appModel, QObject* parent)
    : QAbstractListModel(parent)
    , model(appModel) {
    connect(&model, &AppModel::historyChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    const auto redrawAll = [this] {
        // Unlike a reset, dataChanged keeps the view's selection and scroll position. An empty
        // list is skipped because it has no first or last index to name.
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    };
    connect(&model, &AppModel::bookmarksChanged, this, redrawAll);
    connect(&model, &AppModel::selectedRepositoryChanged, this, redrawAll);
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(model.history().size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= model.history().size())
        return {};
    const Changeset& changeset = model.history()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return changeset.summary;
    case CommitRowDelegate::ValuesRole:
        return QVariant::fromValue(
            CommitRow::Values{changeset, model.selectedRepositoryIsGit(), model.branchesNeedingPush()});
    default:
        return {};
    }
}

HistoryList::HistoryList(AppModel& appModel, QWidget* parent)
    : BoundSelectionList(parent)
    , app(appModel)
    , rows(new HistoryListModel(app, this))
    , clock([] { return QDateTime::currentDateTimeUtc(); })
    , timer(new QTimer(this)) {
    setRows(rows);
    setItemDelegate(new CommitRowDelegate([this] { return tick; }, this));
    // Rows differ in height with their title lines and badges, and a new width can wrap titles
    // differently, so Adjust lays them out again on resize.
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    timer->setInterval(agePeriod);
    connect(timer, &QTimer::timeout, this, [this] {
        tick = clock();
        // A repaint is enough, since the age has no influence on the height of a row.
        viewport()->update();
    });
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        restartTicks();
        selectionFromModel();
    });
    connect(&app, &AppModel::selectedChangesetChanged, this, &HistoryList::selectionFromModel);
    restartTicks();
    selectionFromModel();
}

void HistoryList::setClock(std::function<QDateTime()> newClock) {
    clock = std::move(newClock);
    // Makes the new clock count at once instead of at the next timeout.
    restartTicks();
}

void HistoryList::restartTicks() {
    // Rows built anew start their age from now and tick 60 seconds later.
    tick = clock();
    // Starting a running timer begins its interval anew.
    timer->start();
    viewport()->update();
}

int HistoryList::modelSelectionRow() const {
    const auto& selected = app.selectedChangeset();
    return selected ? int(app.history().indexOf(*selected)) : -1;
}

void HistoryList::choose(int row) {
    app.selectChangeset(app.history()[row]);
}

void HistoryList::clearModelSelection() {
    app.setSelectedChangeset(std::nullopt);
}

} // namespace tandril
