#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tandril"));
    QApplication::setApplicationName(QStringLiteral("Tandril"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tandril"));
    window.setMinimumSize(940, 620);
    window.show();
    return QApplication::exec();
}
