#include "TandrilApp.h"
#include "ui/style/Symbols.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tandril"));
    QApplication::setApplicationName(QStringLiteral("Tandril"));
    QApplication::setDesktopFileName(QStringLiteral("tandril"));
    // Before any widget exists: the first icon lookup settles the icon theme's fallback for the launch.
    tandril::Symbols::prepareIconTheme();

    tandril::TandrilApp app;
    app.mainWindowContent()->show();
    QApplication::exec();
    return 0;
}
