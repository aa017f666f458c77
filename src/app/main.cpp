#include "TandrilApp.h"
#include "platform/SingleInstance.h"
#include "ui/sheets/AboutTandrilView.h"
#include "ui/style/Symbols.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tandril"));
    QApplication::setApplicationName(QStringLiteral("Tandril"));
    QApplication::setDesktopFileName(QStringLiteral("tandril"));
    QApplication::setApplicationVersion(QStringLiteral(TANDRIL_VERSION));
    // A second launch brings the running Tandril forward and ends before it reads anything stored.
    tandril::SingleInstance instance(QDBusConnection::sessionBus());
    if (instance.start() == tandril::SingleInstance::Start::handedOver)
        return 0;
    // Before any icon or widget exists: the first icon lookup settles the icon theme's fallback.
    tandril::Symbols::prepareIconTheme();
    QApplication::setWindowIcon(tandril::AboutTandrilView::windowIcon());

    tandril::TandrilApp app;
    QObject::connect(&instance, &tandril::SingleInstance::activationRequested, &app,
                     &tandril::TandrilApp::bringForward);
    app.mainWindowContent()->show();
    QApplication::exec();
    return 0;
}
