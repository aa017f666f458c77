/*
 * Sets up the application's main window: a fixed toolbar along the top and a ContentView as the
 * central widget. The toolbar is created first because ContentView takes it by reference.
 */
#include "ui/main/MainWindow.h"

#include "ui/main/RepositorySidebar.h"

#include <QToolBar>

namespace tandril {

MainWindow::MainWindow(AppModel& model, UserDefaults& defaults, ContentView::WorkspaceFactory workspace,
                       QWidget* parent)
    : QMainWindow(parent)
    , windowToolbar(new QToolBar(this)) {
    setWindowTitle(RepositorySidebar::navigationTitle());
    setUnifiedTitleAndToolBarOnMac(true);
    windowToolbar->setObjectName(QStringLiteral("mainToolbar"));
    windowToolbar->setMovable(false);
    windowToolbar->setFloatable(false);
    // Keeps QMainWindow's own context menu, which could hide the toolbar, from opening over it.
    windowToolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, windowToolbar);

    contentView = new ContentView(model, defaults, *windowToolbar, ContentView::ColumnVisibility::all,
                                  std::move(workspace));
    // The minimum applies to the content alone, so the toolbar's height comes on top of it.
    contentView->setMinimumSize(minimumContentSize);
    setCentralWidget(contentView);
}

} // namespace tandril
