#include "app/TandrilApp.h"
#include "state/AppModel.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "ui/window/MainWindow.h"
#include "ui/window/MenuCommands.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace tandril;

class TandrilAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }
    void oneModelForTheProcess();
    void closingTheMainWindowEndsTheApplication();
};

void TandrilAppTest::oneModelForTheProcess() {
    test::ScriptedServices scripted;
    int made = 0;
    TandrilApp app([&] {
        ++made;
        return scripted.makeModel();
    });
    // Nothing is made before it is asked for, and then only once.
    QCOMPARE(made, 0);
    AppModel& model = app.model();
    std::unique_ptr<MainWindow> first(app.mainWindowContent());
    std::unique_ptr<MainWindow> second(app.mainWindowContent());
    QCOMPARE(made, 1);
    QCOMPARE(&app.model(), &model);
    // Every window's menus act on the same model.
    second->menuCommands()->action(MenuCommands::Command::cloneRepository)->trigger();
    QVERIFY(model.showCloneSheet());
}

void TandrilAppTest::closingTheMainWindowEndsTheApplication() {
    test::ScriptedServices scripted;
    TandrilApp app([&] { return scripted.makeModel(); });
    QPointer<MainWindow> window = app.mainWindowContent();
    window->show();
    // Another window, as the settings window is: it does not keep the application running.
    QWidget settings;
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    bool timedOut = false;
    QTimer::singleShot(0, window,
                       [&window] { window->menuCommands()->action(MenuCommands::Command::quit)->trigger(); });
    QTimer::singleShot(20000, qApp, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!timedOut);
    QVERIFY(window.isNull());
    QVERIFY(!settings.isVisible());
}

QTEST_MAIN(TandrilAppTest)
#include "tst_TandrilApp.moc"
