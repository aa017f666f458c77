#pragma once

#include "model/Repository.h"

#include <QAbstractButton>
#include <QWidget>

class QCheckBox;

namespace tandril {

class AppModel;
class UserDefaults;

// One segment of the tab control: the tab's name and, for the Changes tab, the count of changed files.
class WorkspaceTabSegment : public QAbstractButton {
    Q_OBJECT

public:
    WorkspaceTabSegment(AppModel& model, WorkspaceTab tab, QWidget* parent = nullptr);

    WorkspaceTab tab() const { return segmentTab; }
    // The count badge's text; empty when the segment shows none.
    QString badgeText() const;
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model;
    WorkspaceTab segmentTab;
};

// The two-segment control that switches AppModel::tab.
class WorkspaceTabPicker : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceTabPicker(AppModel& model, QWidget* parent = nullptr);

    WorkspaceTabSegment* segment(WorkspaceTab tab) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model;
    QList<WorkspaceTabSegment*> segments;
};

// The bar above both tabs' left column: the select-all box (Changes tab only) and the tab control.
class WorkspaceTabHeader : public QWidget {
    Q_OBJECT

public:
    WorkspaceTabHeader(AppModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

    QCheckBox* selectAllBox() const { return selectAll; }
    WorkspaceTabPicker* picker() const { return tabPicker; }
    // Counts only: on whenever as many paths are ticked as there are changed files.
    static bool allTicked(const AppModel& model);

private:
    void refresh();

    AppModel& model;
    QCheckBox* selectAll;
    WorkspaceTabPicker* tabPicker;
};

} // namespace tandril
