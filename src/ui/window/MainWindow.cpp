#include "ui/window/MainWindow.h"

#include "ui/sidebar/RepositorySidebar.h"
#include "ui/style/Marks.h"
#include "ui/window/MenuCommands.h"
#include "ui/window/ModalWindowRestorer.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

namespace tandril {

MainWindow::MainWindow(AppModel& model, UserDefaults& defaults, ContentView::WorkspaceFactory workspace,
                       QWidget* parent)
    : QMainWindow(parent)
    , defaults(defaults) {
    // Its sheets, alerts and panels never leave it minimised out of sight.
    ModalWindowRestorer::install();
    // Ticks, radio buttons and the focus stand out in any palette, in every window of the application.
    MarkStyle::install();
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
    setCentralWidget(contentView);
    // The window opens with the focus in the sidebar, where the user chooses what the rest shows. Left to
    // Qt, it went to the first control that took it in the order the widgets were built, a toolbar button
    // or the diff pane's settings button, which then showed its ring for no reason.
    contentView->sidebar()->treeView()->setFocus(Qt::OtherFocusReason);
    menus = new MenuCommands(model, defaults, menuBar(), *contentView, this);
    connect(menus, &MenuCommands::settingsRequested, this, &MainWindow::settingsRequested);
    connect(menus, &MenuCommands::quitRequested, this, &QWidget::close);
    contentView->setSheetActions(menus->applicationActions());
    // Set, not left to the layout: a toolbar coming with a repository, or growing with its icon, would
    // otherwise raise the minimum, and a window is never made smaller again once it had to grow.
    setMinimumSize(minimumWindowSize);
    restoreSavedGeometry();
    // Quitting does not close the window first, so the geometry is kept then too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::saveCurrentGeometry);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A sheet open at quit ends as cancelled: nothing it holds is acted on, and its flag is clear.
    contentView->dismissSheets();
    saveCurrentGeometry();
    QMainWindow::closeEvent(event);
}

void MainWindow::restoreSavedGeometry() {
    if (const std::optional<QByteArray> saved = defaults.data(geometryKey); saved && restoreGeometry(*saved))
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = minimumSize();
    if (!screen) {
        resize(size);
        return;
    }
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen->availableGeometry()));
}

void MainWindow::saveCurrentGeometry() {
    defaults.setData(geometryKey, saveGeometry());
}

} // namespace tandril
