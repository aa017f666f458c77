#include "app/TandrilApp.h"
#include "platform/SingleInstance.h"
#include "state/AppModel.h"
#include "support/PrivateBus.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/SettingsView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/MenuCommands.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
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
    void anotherLaunchBringsTheWindowForward();
    void twoLaunchesLeaveOneProcess();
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

// A launch while Tandril runs hands over: the main window, minimised and behind another, comes to the front.
void TandrilAppTest::anotherLaunchBringsTheWindowForward() {
    const test::PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());
    test::ScriptedServices scripted;
    TandrilApp app([&] { return scripted.makeModel(); });
    QPointer<MainWindow> window = app.mainWindowContent();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    SingleInstance running(QDBusConnection::connectToBus(bus.address(), QStringLiteral("running")));
    connect(&running, &SingleInstance::activationRequested, &app, &TandrilApp::bringForward);
    QCOMPARE(running.start(), SingleInstance::Start::first);
    window->showMinimized();
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());

    {
        SingleInstance launch(QDBusConnection::connectToBus(bus.address(), QStringLiteral("launch")));
        QCOMPARE(launch.start(), SingleInstance::Start::handedOver);
    }
    QTRY_VERIFY(window->isActiveWindow());
    QVERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
    QDBusConnection::disconnectFromBus(QStringLiteral("running"));
    QDBusConnection::disconnectFromBus(QStringLiteral("launch"));
}

// The program started twice, as from the desktop's menu: the second ends at once without writing the stored
// settings (so nothing it holds can undo what the first stores), and the first runs on.
void TandrilAppTest::twoLaunchesLeaveOneProcess() {
    const test::PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
    QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString settings = home.filePath(QStringLiteral("config/Tandril/Tandril.conf"));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(TANDRIL_EXECUTABLE), {});
    QVERIFY(first.waitForStarted());
    const auto stop = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished();
    });
    // The first has stored its sidebar layout: it has started, and claimed the name before that.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings), 30000);
    QFile stored(settings);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    const QDateTime written = QFileInfo(settings).lastModified();

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(TANDRIL_EXECUTABLE), {});
    QVERIFY2(second.waitForFinished(30000), "the second launch runs on");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(stored.seek(0));
    QCOMPARE(stored.readAll(), before);
    QCOMPARE(QFileInfo(settings).lastModified(), written);
}

QTEST_MAIN(TandrilAppTest)
#include "tst_TandrilApp.moc"
