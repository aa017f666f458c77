#include "TandrilApp.h"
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
    // Before any icon or widget exists: the first icon lookup settles the icon theme's fallback.
    tandril::Symbols::prepareIconTheme();
    QApplication::setWindowIcon(tandril::AboutTandrilView::windowIcon());

    tandril::TandrilApp app;
    app.mainWindowContent()->show();
    QApplication::exec();
    return 0;
}
