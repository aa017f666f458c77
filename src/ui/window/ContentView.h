#pragma once

#include "model/Repository.h"
#include "state/PresentedError.h"
#include "ui/platform/AlertDialog.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QSplitter;
class QToolBar;

namespace tandril {

class AppModel;
class ErrorAlertPresenter;
class RepositorySidebar;
class Sheet;
class UserDefaults;

// The root of a main window: the sidebar beside the selected repository's workspace, or the welcome view
// while none is selected; the four sheets while their flags are set; the alert for every published error;
// and a refresh whenever the application becomes active, unless an operation runs.
class ContentView : public QWidget {
    Q_OBJECT

public:
    enum class ColumnVisibility { all, detailOnly };
    // The sheets, each shown while its flag in the model is set.
    enum class SheetKind { clone, bookmark, remote, about };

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
    // The sheets belong to the window and may outlive the content; they close with it.
    ~ContentView() override;

    // The repository workspace of this build.
    static WorkspaceFactory defaultWorkspace();

    ColumnVisibility columnVisibility() const { return visibility; }
    // Takes effect at once, without animation; a sidebar shown again has the width it had.
    void setColumnVisibility(ColumnVisibility visibility);

    // What the alert shows: nothing while the clone sheet is open (the sheet shows the error itself).
    std::optional<PresentedError> presentedErrorBinding() const;
    void setPresentedErrorBinding(std::optional<PresentedError> error);

    void refreshOnActivation();

    // Actions that answer their keys while a sheet is open: a window-modal sheet blocks its window, and with
    // it every shortcut of the window's menus, the application's own commands too.
    void setSheetActions(QList<QAction*> actions);
    // Ends every open sheet as its Cancel would.
    void dismissSheets();

    QSplitter* splitter() const { return split; }
    RepositorySidebar* sidebar() const { return sidebarColumn; }
    // The welcome view or the workspace.
    QWidget* detail() const { return detailColumn; }
    AlertDialog* shownAlert() const;
    // The sheet that shows for the flag; none while the flag is clear.
    Sheet* shownSheet(SheetKind kind) const;

Q_SIGNALS:
    void columnVisibilityChanged();

private:
    struct SheetSlot {
        bool (AppModel::*isShown)() const;
        void (AppModel::*setShown)(bool);
        QPointer<Sheet> sheet;
    };

    void showDetail();
    void updateAlert();
    // Opens a new sheet for every flag that turned true and closes the sheet of every flag that turned
    // false; the clone sheet's flag also holds the main window's alert back.
    void sheetFlagsChanged();
    Sheet* makeSheet(SheetKind kind);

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
    std::array<SheetSlot, 4> sheets;
    QList<QAction*> sheetActions;
    ErrorAlertPresenter* alerts;
};

} // namespace tandril
