#include "TandrilApp.h"
#include "ui/sheets/AboutTandrilView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tandril"));
    QApplication::setApplicationName(QStringLiteral("Tandril"));
    QApplication::setDesktopFileName(QStringLiteral("tandril"));
    QApplication::setApplicationVersion(QStringLiteral(TANDRIL_VERSION));
    QApplication::setWindowIcon(tandril::AboutTandrilView::windowIcon());

    tandril::TandrilApp app;
    app.mainWindowContent()->show();
    QApplication::exec();
    return 0;
}
