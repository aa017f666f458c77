#pragma once

#include "model/SidebarLayout.h"

#include <QHeaderView>
#include <QSet>
#include <QToolButton>
#include <QTreeView>
#include <QUuid>

class QMenu;

namespace tandril {

class AppModel;
class ProgressSpinner;
class RepositorySidebarModel;
class RepositorySidebarRow;

// The section header "Repositories": a repository dropped on it becomes the last top-level entry.
class SidebarSectionHeader : public QHeaderView {
    Q_OBJECT

public:
    SidebarSectionHeader(RepositorySidebarModel& model, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    RepositorySidebarModel& sidebarModel;
};

// The list itself. A press only arms the row: the selection follows the release, so that dragging a row
// to rearrange the sidebar does not first switch to that repository.
class SidebarTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit SidebarTreeView(QWidget* parent = nullptr);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void dragRow(const QModelIndex& index);

    QPersistentModelIndex pressedRow;
    QPoint pressPosition;
};

// The plus sign with its small chevron that opens the add menu; borderless, without the platform's
// menu indicator.
class AddMenuButton : public QToolButton {
    Q_OBJECT

public:
    explicit AddMenuButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The running operation's title in one line of secondary caption text, cut at the tail. With no title it
// holds its height and shows nothing.
class SidebarActivityText : public QWidget {
    Q_OBJECT

public:
    explicit SidebarActivityText(QWidget* parent = nullptr);

    QString text() const { return activityTitle; }
    void setText(const QString& text);
    // What is painted: the title cut to the width; nothing while the title is empty.
    QString shownText() const;
    bool isTextShown() const { return !activityTitle.isEmpty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString activityTitle;
};

// The sidebar column: the repository list in the layout's order and grouping, and the footer with the add
// menu, the running operation's title and a spinner while busy. Every change goes through the model.
class RepositorySidebar : public QWidget {
    Q_OBJECT

public:
    explicit RepositorySidebar(AppModel& model, QWidget* parent = nullptr);

    // The title the sidebar gives the window.
    static QString navigationTitle();

    SidebarTreeView* treeView() const { return tree; }
    RepositorySidebarModel* sidebarModel() const { return rows; }
    QMenu* addMenu() const { return add; }
    AddMenuButton* addMenuButton() const { return addButton; }
    SidebarActivityText* activityText() const { return activity; }
    ProgressSpinner* spinner() const { return busySpinner; }

    // A folder label's menu. Owned by parent.
    static QMenu* folderContextMenu(AppModel& model, const RepositoryFolder& folder, QWidget* parent);

private:
    void showContextMenu(const QPoint& position);
    void rowClicked(const QModelIndex& index);
    void selectionChanged();
    // Shows the model's selection and the folders' expanded flags again after the rows were rebuilt.
    void restoreViewState();
    // Brings a row into sight without opening a folder: a repository in a closed folder shows its folder.
    void scrollToRow(const QModelIndex& index);
    void scrollToSelection();
    // After the rows were rebuilt: the last top-level row that was not there before (a repository added,
    // cloned, created or dropped, a new folder) comes into sight.
    void scrollToNewRow();
    QSet<QString> topLevelIdentities() const;
    void updateFooter();

    AppModel& model;
    RepositorySidebarModel* rows;
    RepositorySidebarRow* rowDelegate;
    SidebarTreeView* tree;
    QMenu* add;
    AddMenuButton* addButton;
    SidebarActivityText* activity;
    ProgressSpinner* busySpinner;
    // The folders shown expanded, by id: a folder keeps its flag across moves and is never stored.
    QSet<QUuid> expandedFolders;
    // The top-level rows shown before the last rebuild, by IdentityRole.
    QSet<QString> shownTopLevel;
    bool showingModelSelection = false;
};

} // namespace tandril
