#pragma once

#include "model/Repository.h"

#include <QPointer>
#include <QToolBar>
#include <QWidget>

class QAction;
class QStackedWidget;

namespace tandril {

class AppModel;
class ChangesView;
class HistoryView;
class ToolbarTitleControls;
class UserDefaults;

// The main window's toolbar while a repository is shown: the title controls where a title would stand,
// then Pull, Push or Publish, Show in Finder and Open in Terminal. Enabling, titles and help texts
// follow the model as it changes.
class WorkspaceToolbar : public QToolBar {
    Q_OBJECT

public:
    WorkspaceToolbar(AppModel& model, const Repository& repository, QWidget* parent = nullptr);

    // "Publish this branch" for the title "Publish", else "Push changes".
    static QString pushHelpText(const QString& title);

    ToolbarTitleControls* titleControls() const { return title; }
    QAction* pullAction() const { return pull; }
    QAction* pushAction() const { return push; }
    QAction* showInFinderAction() const { return showInFinder; }
    QAction* openInTerminalAction() const { return openInTerminal; }

    // The branch picker's choice: "Updating to" the entry, in the selected repository.
    static void switchToBranch(AppModel& model, const Bookmark& bookmark);

private:
    void refresh();

    AppModel& model;
    Repository repository;
    ToolbarTitleControls* title;
    QAction* pull;
    QAction* push;
    QAction* showInFinder;
    QAction* openInTerminal;
};

// The detail column while a repository is selected: the Changes or the History tab as AppModel::tab
// says, and the toolbar it supplies. The window adds toolbar() with QMainWindow::addToolBar; the
// toolbar goes when the workspace goes.
class RepositoryWorkspace : public QWidget {
    Q_OBJECT

public:
    RepositoryWorkspace(AppModel& model, UserDefaults& defaults, const Repository& repository,
                        QWidget* parent = nullptr);
    ~RepositoryWorkspace() override;

    const Repository& repository() const { return shownRepository; }
    WorkspaceToolbar* toolbar() const { return bar; }
    ChangesView* changesView() const { return changes; }
    HistoryView* historyView() const { return history; }
    QWidget* currentTab() const;

private:
    void followTab();

    AppModel& model;
    Repository shownRepository;
    QStackedWidget* tabs;
    ChangesView* changes;
    HistoryView* history;
    QPointer<WorkspaceToolbar> bar;
};

} // namespace tandril
