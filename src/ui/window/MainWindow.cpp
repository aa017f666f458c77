#include "ui/window/MainWindow.h"

#include "ui/sidebar/RepositorySidebar.h"
#include "ui/window/MenuCommands.h"

#include <QToolBar>

namespace tandril {

MainWindow::MainWindow(AppModel& model, UserDefaults& defaults, ContentView::WorkspaceFactory workspace,
                       QWidget* parent)
    : QMainWindow(parent) {
    setWindowTitle(RepositorySidebar::navigationTitle());
    setUnifiedTitleAndToolBarOnMac(true);
    const auto showToolbar = [this](QToolBar* toolbar) {
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
        toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
        addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->show();
    };
    contentView = new ContentView(model, defaults, ContentView::ColumnVisibility::all, showToolbar,
                                  std::move(workspace));
    contentView->setMinimumSize(minimumContentSize);
    setCentralWidget(contentView);
    menus = new MenuCommands(model, defaults, menuBar(), *contentView, this);
    connect(menus, &MenuCommands::settingsRequested, this, &MainWindow::settingsRequested);
    connect(menus, &MenuCommands::quitRequested, this, &QWidget::close);
}

} // namespace tandril
