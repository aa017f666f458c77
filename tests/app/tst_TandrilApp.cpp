#include "app/TandrilApp.h"
#include "state/AppModel.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/SettingsView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/MenuCommands.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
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
    void settingsWindowIsOneOverTheOneModel();
    void closingTheMainWindowClosesSettings();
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

void TandrilAppTest::settingsWindowIsOneOverTheOneModel() {
    test::ScriptedServices scripted;
    int made = 0;
    TandrilApp app([&] {
        ++made;
        return scripted.makeModel();
    });
    std::unique_ptr<MainWindow> window(app.mainWindowContent());
    QCOMPARE(app.settingsWindow(), nullptr);
    app.model().setCommitUsername(QStringLiteral("Ada"));
    // "Settings…" in the main window opens it.
    window->menuCommands()->action(MenuCommands::Command::settings)->trigger();
    SettingsView* settings = app.settingsWindow();
    QVERIFY(settings && settings->isVisible());
    QCOMPARE(settings->general()->usernameField()->text(), QStringLiteral("Ada"));
    QVERIFY(!settings->testAttribute(Qt::WA_QuitOnClose));

    // Asked again while open, and after it was closed: the same window comes back.
    app.showSettings();
    QCOMPARE(app.settingsWindow(), settings);
    settings->close();
    QVERIFY(!settings->isVisible());
    window->menuCommands()->action(MenuCommands::Command::settings)->trigger();
    QCOMPARE(app.settingsWindow(), settings);
    QVERIFY(settings->isVisible());
    QCOMPARE(made, 1);
}

void TandrilAppTest::closingTheMainWindowClosesSettings() {
    test::ScriptedServices scripted;
    TandrilApp app([&] { return scripted.makeModel(); });
    QPointer<MainWindow> window = app.mainWindowContent();
    window->show();
    app.showSettings();
    SettingsView* settings = app.settingsWindow();

    // Minimised by the window system, the main window stays open.
    window->showMinimized();
    QVERIFY(settings->isVisible());
    window->showNormal();

    // Closed at once, before the window itself is gone.
    window->close();
    QVERIFY(!settings->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
}

QTEST_MAIN(TandrilAppTest)
#include "tst_TandrilApp.moc"
