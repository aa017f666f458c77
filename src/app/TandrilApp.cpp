#include "TandrilApp.h"

#include "state/AppModel.h"
#include "ui/platform/WidgetDialogs.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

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
    // Dialogs centre on the screen: the model outlives every window it could be tied to.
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
    return window;
}

} // namespace tandril
