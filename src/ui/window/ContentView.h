#pragma once

#include "model/Repository.h"
#include "state/PresentedError.h"
#include "ui/platform/AlertDialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QSplitter;
class QToolBar;

namespace tandril {

class AppModel;
class RepositorySidebar;
class UserDefaults;

// The root of a main window: the sidebar beside the selected repository's workspace, or the welcome view
// while none is selected; the alert for every published error; and a refresh whenever the application
// becomes active, unless an operation runs.
class ContentView : public QWidget {
    Q_OBJECT

public:
    enum class ColumnVisibility { all, detailOnly };

    // The detail column for a repository and the toolbar it brings (none: no toolbar).
    struct WorkspaceContent {
        QWidget* view = nullptr;
        QToolBar* toolbar = nullptr;
    };
    using WorkspaceFactory = std::function<WorkspaceContent(AppModel& model, UserDefaults& defaults,
                                                            const Repository& repository)>;
    // Puts a workspace's toolbar into the window; the toolbar goes with its workspace.
    using ToolbarHost = std::function<void(QToolBar* toolbar)>;

    static constexpr int sidebarMinimumWidth = 180;
    static constexpr int sidebarIdealWidth = 220;
    static constexpr int sidebarMaximumWidth = 300;

    ContentView(AppModel& model, UserDefaults& defaults, ColumnVisibility columnVisibility,
                ToolbarHost toolbarHost = {}, WorkspaceFactory workspace = defaultWorkspace(),
                QWidget* parent = nullptr);

    // The repository workspace of this build.
    static WorkspaceFactory defaultWorkspace();

    ColumnVisibility columnVisibility() const { return visibility; }
    // Takes effect at once, without animation; a sidebar shown again has the width it had.
    void setColumnVisibility(ColumnVisibility visibility);

    // What the alert shows: nothing while the clone sheet is open (the sheet shows the error itself).
    std::optional<PresentedError> presentedErrorBinding() const;
    void setPresentedErrorBinding(std::optional<PresentedError> error);

    void refreshOnActivation();

    QSplitter* splitter() const { return split; }
    RepositorySidebar* sidebar() const { return sidebarColumn; }
    // The welcome view or the workspace.
    QWidget* detail() const { return detailColumn; }
    AlertDialog* shownAlert() const { return alert; }

Q_SIGNALS:
    void columnVisibilityChanged();

private:
    void showDetail();
    void updateAlert();
    // Where the four sheets are presented while their flags are set; until the sheets exist the flags
    // show nothing, and only the clone sheet's flag matters here (it holds the main window's alert back).
    void sheetFlagsChanged();
    void closeAlert();

    AppModel& model;
    UserDefaults& defaults;
    ToolbarHost toolbarHost;
    WorkspaceFactory makeWorkspace;
    ColumnVisibility visibility;
    QSplitter* split;
    RepositorySidebar* sidebarColumn;
    QWidget* detailColumn = nullptr;
    QPointer<QToolBar> detailToolbar;
    // The repository the detail column was built for; none for the welcome view.
    std::optional<Repository> detailRepository;
    bool detailBuilt = false;
    QPointer<AlertDialog> alert;
};

} // namespace tandril
