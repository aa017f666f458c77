#include "TandrilApp.h"

#include "state/AppModel.h"
#include "ui/platform/WidgetDialogs.h"
#include "ui/settings/SettingsView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QEvent>

namespace tandril {

TandrilApp::TandrilApp()
    : TandrilApp(&TandrilApp::makeModel) {}

TandrilApp::TandrilApp(ModelFactory factory)
    : initialModel(std::move(factory)) {}

TandrilApp::~TandrilApp() = default;

AppModel& TandrilApp::model() {
    if (!state)
        state = initialModel();
    return *state;
}

std::unique_ptr<AppModel> TandrilApp::makeModel() {
    AppServices services = AppServices::native();
    // Not tied to one window, as the model outlives every window: each dialog finds the one it is asked from.
    services.dialogs = std::make_shared<WidgetDialogs>();
    return std::make_unique<AppModel>(std::move(services));
}

MainWindow* TandrilApp::mainWindowContent() {
    AppModel& shared = model();
    auto* window = new MainWindow(shared, *shared.services().defaults);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The one main window: closing it ends the application, and every other window closes with it,
    // as the settings window would otherwise keep the application running without a main window.
    QObject::connect(window, &QObject::destroyed, qApp, [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    window->installEventFilter(this);
    connect(window, &MainWindow::settingsRequested, this, &TandrilApp::showSettings);
    mainWindow = window;
    return window;
}

void TandrilApp::bringForward() {
    if (!mainWindow)
        return;
    mainWindow->setWindowState(mainWindow->windowState() & ~Qt::WindowMinimized);
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
}

void TandrilApp::showSettings() {
    if (!settings) {
        settings = std::make_unique<SettingsView>(model());
        // The main window decides when the application ends; this one never keeps it running.
        settings->setAttribute(Qt::WA_QuitOnClose, false);
        // The first time, over the window it was asked from, as a desktop's preference windows open,
        // rather than wherever the window manager finds room.
        if (const QWidget* anchor = QApplication::activeWindow())
            settings->move(anchor->frameGeometry().center() - settings->rect().center());
    }
    settings->setWindowState(settings->windowState() & ~Qt::WindowMinimized);
    settings->show();
    settings->raise();
    settings->activateWindow();
}

bool TandrilApp::eventFilter(QObject* watched, QEvent* event) {
    // The main window hidden by the program, as closing it does (a minimised one is hidden by the window
    // system): the settings window closes with it at once.
    if (event->type() == QEvent::Hide && !event->spontaneous() && settings)
        settings->close();
    return QObject::eventFilter(watched, event);
}

} // namespace tandril
