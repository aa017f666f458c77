#pragma once

#include "ui/widgets/BoundSelectionList.h"

#include <QAbstractListModel>
#include <QDateTime>

#include <functional>

class QTimer;

namespace tandril {

class AppModel;

// AppModel::history as rows of CommitRow values.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit HistoryListModel(AppModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    AppModel& model;
};

// The history list of the History tab. Its selection is AppModel::selectedChangeset; picking a row, by
// a click or with the keyboard, loads that entry's files. One timer redraws every row's age each
// 60 seconds.
class HistoryList : public BoundSelectionList {
    Q_OBJECT

public:
    static constexpr int agePeriod = 60 * 1000;

    explicit HistoryList(AppModel& model, QWidget* parent = nullptr);

    // The clock each tick reads; tests put a fixed one in.
    void setClock(std::function<QDateTime()> clock);
    // The moment the ages are shown for: the list's build or its last tick.
    QDateTime tickDate() const { return tick; }
    QTimer* ageTimer() const { return timer; }
    int modelSelectionRow() const override;

protected:
    void choose(int row) override;
    void clearModelSelection() override;

private:
    void restartTicks();

    AppModel& app;
    HistoryListModel* rows;
    std::function<QDateTime()> clock;
    QDateTime tick;
    QTimer* timer;
};

} // namespace tandril
