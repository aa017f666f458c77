#include "app/TandrilApp.h"
#include "state/AppModel.h"
#include "support/ModelFixture.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/SettingsView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace tandril;

class TandrilAppTest : public QObject {
    Q_OBJECT

private:
    test::SealedServices sealed;
    int modelsMade = 0;
    std::unique_ptr<TandrilApp> app;

private Q_SLOTS:
    void init() {
        modelsMade = 0;
        app = std::make_unique<TandrilApp>([this] {
            ++modelsMade;
            return std::make_unique<AppModel>(sealed.services());
        });
    }
    void cleanup() { app.reset(); }

    void settingsWindowIsOneOverTheOneModel() {
        QCOMPARE(app->settingsWindow(), nullptr);
        app->model().setCommitUsername(QStringLiteral("Ada"));
        app->showSettings();
        SettingsView* settings = app->settingsWindow();
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(settings->general()->usernameField()->text(), QStringLiteral("Ada"));
        QVERIFY(!settings->testAttribute(Qt::WA_QuitOnClose));

        // Asked again while open, and after it was closed: the same window comes back.
        app->showSettings();
        QCOMPARE(app->settingsWindow(), settings);
        settings->close();
        QVERIFY(!settings->isVisible());
        app->showSettings();
        QCOMPARE(app->settingsWindow(), settings);
        QVERIFY(settings->isVisible());
        QCOMPARE(modelsMade, 1);
    }

    void closingTheMainWindowClosesSettings() {
        QApplication::setQuitOnLastWindowClosed(false);
        MainWindow* window = app->mainWindowContent();
        window->show();
        app->showSettings();
        SettingsView* settings = app->settingsWindow();

        // Minimised by the window system, the main window stays open.
        window->showMinimized();
        QVERIFY(settings->isVisible());
        window->showNormal();

        QPointer<MainWindow> closing(window);
        window->close();
        QVERIFY(!settings->isVisible());
        QCOMPARE(modelsMade, 1);
        // The window goes before the model it shows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closing);
    }
};

QTEST_MAIN(TandrilAppTest)
#include "tst_TandrilApp.moc"
